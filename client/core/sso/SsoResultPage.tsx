import { Button, Spinner } from "@heroui/react";
import { useEffect, useState } from "react";
import { useLocation, useNavigate } from "react-router-dom";
import { errorMessage } from "../api/errors";
import { loadPage } from "../auth/pageLoad";
import { completeSsoSignIn, readSsoQuery, ssoView } from "./ssoResult";

const LOAD_DELAY_MS = 50;

/** The system's colour scheme, followed live (this page ignores the theme preference). */
function useSystemScheme(): "light" | "dark" {
  const query = "(prefers-color-scheme: dark)";
  const [dark, setDark] = useState(() => window.matchMedia?.(query).matches ?? false);
  useEffect(() => {
    const media = window.matchMedia?.(query);
    if (!media) return;
    const follow = () => setDark(media.matches);
    media.addEventListener("change", follow);
    return () => media.removeEventListener("change", follow);
  }, []);
  return dark ? "dark" : "light";
}

/** "/sso/result": completes a single sign-on, or explains why it failed. Follows the system's colour scheme. */
export function SsoResultPage() {
  const location = useLocation();
  const navigate = useNavigate();
  const view = ssoView(readSsoQuery(location.search));
  const [failure, setFailure] = useState<string | undefined>();
  const scheme = useSystemScheme();

  const ticket = view.kind === "exchange" ? view.ticket : "";
  const email = view.kind === "exchange" ? view.email : "";
  const returnTo = view.kind === "exchange" ? view.returnTo : "/";

  useEffect(() => {
    if (!ticket) return;
    let alive = true;
    setFailure(undefined);
    let timer: number | undefined;
    completeSsoSignIn(ticket, email)
      .then(({ enterpriseId }) => {
        timer = window.setTimeout(() => loadPage(enterpriseId ? "/" : returnTo || "/"), LOAD_DELAY_MS);
      })
      .catch((err: unknown) => {
        if (alive) setFailure(errorMessage(err));
      });
    return () => {
      alive = false;
      window.clearTimeout(timer);
    };
  }, [ticket, email, returnTo]);

  let body;
  if (view.kind === "linked") {
    body = (
      <>
        <p className="text-success-600 dark:text-success-400">{view.text}</p>
        <Button color="primary" onPress={() => navigate(view.returnTo || "/")}>
          返回
        </Button>
      </>
    );
  } else if (view.kind === "error" || failure !== undefined) {
    body = (
      <>
        <p className="text-danger" role="alert">
          {view.kind === "error" ? view.text : failure}
        </p>
        {view.email ? <p className="text-sm text-default-500">{view.email}</p> : null}
        <Button color="primary" onPress={() => loadPage("/login")}>
          返回登录
        </Button>
      </>
    );
  } else {
    body = (
      <>
        <Spinner size="md" />
        <p>正在完成 SSO 登录...</p>
      </>
    );
  }

  return (
    <div className={`${scheme} fixed inset-0 z-50 flex items-center justify-center bg-background text-foreground`}>
      <div className="flex w-[440px] max-w-[90vw] flex-col items-center gap-4 rounded-2xl border border-divider bg-content1 p-8 text-center shadow-lg">
        {body}
      </div>
    </div>
  );
}
