import { HeroUIProvider } from "@heroui/react";
import { Fragment, Suspense, lazy, useEffect, useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { ProductAccessGate } from "../auth/ProductAccessGate";
import { Toaster } from "../toast/Toaster";
import { bootDone, bootOnce } from "./boot";
import { LoadingScreen } from "./LoadingScreen";
import { SignInFrame } from "./SignInFrame";
import { useSignedIn, useUserKey } from "./useSession";

// The shell is loaded only once someone is signed in: the sign-in page stays small.
const Shell = lazy(() => import("../shell/Shell").then((m) => ({ default: m.Shell })));

/** Rebuilds everything inside it whenever the signed-in user changes. */
function UserBoundary({ children }: { children: ReactNode }) {
  const key = useUserKey();
  return <Fragment key={key ?? "signed-out"}>{children}</Fragment>;
}

/** Boots once per page load, then shows the sign-in frame and, signed in, the shell. */
function Root() {
  const { t } = useTranslation("common");
  const [booted, setBooted] = useState(bootDone);
  const signedIn = useSignedIn();
  useEffect(() => {
    let alive = true;
    void bootOnce().then(() => {
      if (alive) setBooted(true);
    });
    return () => {
      alive = false;
    };
  }, []);
  if (!booted) return <LoadingScreen text={t("app.initializing")} spinner />;
  return (
    <>
      {signedIn ? <Shell /> : null}
      <SignInFrame signedIn={signedIn} />
    </>
  );
}

function LocalizedProvider({ children }: { children: ReactNode }) {
  const { i18n } = useTranslation();
  return <HeroUIProvider locale={i18n.language === "en-US" ? "en-US" : "zh-CN"}>{children}</HeroUIProvider>;
}

export function App() {
  return (
    <ProductAccessGate>
      <UserBoundary>
        <Toaster />
        <Suspense fallback={<LoadingScreen text="加载中..." />}>
          <LocalizedProvider>
            <Root />
          </LocalizedProvider>
        </Suspense>
      </UserBoundary>
    </ProductAccessGate>
  );
}
