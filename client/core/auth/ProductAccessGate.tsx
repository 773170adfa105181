import { Button, Spinner } from "@heroui/react";
import { useEffect, useState, type ReactNode } from "react";
import { errorMessage } from "../api/errors";
import { productId } from "./productScope";
import {
  checkProductAccess,
  currentUserKey,
  getScopes,
  isSignedIn,
  onTokensChanged,
  signOut,
  syncFromHost,
  watchHostSession,
} from "./session";

const CHECK_TIME_LIMIT_MS = 10_000;
const TICK_INTERVAL_MS = 60_000;
export const ACCESS_CHECK_TIMEOUT = "应用授权验证超时，请重试。";

type Outcome = { key: string; allowed: true } | { key: string; allowed: false; message: string };

/**
 * Wraps the whole client: syncs with the host once, then lets a signed-in
 * account in only after the server confirmed that it may use this
 * application, re-checking on focus, every minute and on every token change.
 */
export function ProductAccessGate({ children }: { children: ReactNode }) {
  const [ready, setReady] = useState(false);
  const [tick, setTick] = useState(0);
  const [tokenVersion, setTokenVersion] = useState(0);
  const [outcome, setOutcome] = useState<Outcome | undefined>();
  const [signOutError, setSignOutError] = useState("");

  useEffect(() => {
    let alive = true;
    let stopWatching: (() => void) | undefined;
    void syncFromHost()
      .catch(() => false)
      .then(() => {
        if (alive) setReady(true);
      });
    void watchHostSession().then((stop) => {
      if (alive) stopWatching = stop;
      else stop();
    });
    return () => {
      alive = false;
      stopWatching?.();
    };
  }, []);

  useEffect(() => {
    const advance = () => setTick((t) => t + 1);
    window.addEventListener("focus", advance);
    const timer = window.setInterval(advance, TICK_INTERVAL_MS);
    const off = onTokensChanged(() => setTokenVersion((v) => v + 1));
    return () => {
      window.removeEventListener("focus", advance);
      window.clearInterval(timer);
      off();
    };
  }, []);

  const signedIn = ready && isSignedIn();
  const checkKey = JSON.stringify([productId(), currentUserKey() ?? "", getScopes()]);

  useEffect(() => {
    if (!signedIn) return;
    const controller = new AbortController();
    let timedOut = false;
    const timer = window.setTimeout(() => {
      timedOut = true;
      controller.abort();
    }, CHECK_TIME_LIMIT_MS);
    checkProductAccess(controller.signal).then(
      () => {
        if (!controller.signal.aborted) setOutcome({ key: checkKey, allowed: true });
      },
      (err: unknown) => {
        if (timedOut) setOutcome({ key: checkKey, allowed: false, message: ACCESS_CHECK_TIMEOUT });
        else if (!controller.signal.aborted) setOutcome({ key: checkKey, allowed: false, message: errorMessage(err) });
      },
    );
    return () => {
      window.clearTimeout(timer);
      controller.abort();
    };
  }, [signedIn, tick, tokenVersion, checkKey]);

  if (!ready) return <CheckingPage />;
  if (!signedIn) return <>{children}</>;
  if (outcome?.key === checkKey) {
    if (outcome.allowed) return <>{children}</>;
    return (
      <BlockedPage
        message={signOutError || outcome.message}
        onRetry={() => setTick((t) => t + 1)}
        onSignOut={() => {
          signOut("/login").catch((err: unknown) => setSignOutError(errorMessage(err)));
        }}
      />
    );
  }
  return <CheckingPage />;
}

function GatePanel({ children }: { children: ReactNode }) {
  return (
    <div className="fixed inset-0 flex items-center justify-center bg-background text-foreground">
      <div className="flex w-[420px] max-w-[90vw] flex-col items-center gap-3 rounded-2xl border border-divider bg-content1 p-8 text-center shadow-lg">
        {children}
      </div>
    </div>
  );
}

function CheckingPage() {
  return (
    <GatePanel>
      <Spinner size="md" />
      <h1 className="text-lg font-semibold">正在验证应用授权</h1>
      <p className="text-sm text-default-500">请稍候…</p>
    </GatePanel>
  );
}

function BlockedPage({ message, onRetry, onSignOut }: { message: string; onRetry: () => void; onSignOut: () => void }) {
  return (
    <GatePanel>
      <h1 className="text-lg font-semibold">无法进入此应用</h1>
      <p className="text-sm text-danger" role="alert">
        {message}
      </p>
      <div className="mt-2 flex gap-3">
        <Button color="primary" onPress={onRetry}>
          重新检查
        </Button>
        <Button variant="flat" color="danger" onPress={onSignOut}>
          退出当前账号
        </Button>
      </div>
    </GatePanel>
  );
}
