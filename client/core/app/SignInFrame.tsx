import { useEffect, useRef } from "react";
import { MemoryRouter, Navigate, Route, Routes, useNavigate } from "react-router-dom";
import { redeemHandoffTicket } from "../auth/session";
import { invokeHost, onHostEvent } from "../host/hostBridge";
import { LoginPage } from "../login/LoginPage";
import { SsoResultPage } from "../sso/SsoResultPage";
import { useBusinessLinks } from "./useBusinessLinks";

/** The address the client was loaded with; the in-memory history starts there. */
function initialEntry(): string {
  return window.location.pathname + window.location.search || "/";
}

function texts(value: unknown): string[] {
  return Array.isArray(value) ? value.filter((v): v is string => typeof v === "string" && v !== "") : [];
}

/**
 * Takes in what the host received for this window: launcher hand-off tickets
 * and single sign-on results, queued before the page listened and announced
 * afterwards. Failures are ignored.
 */
function HostIntake() {
  const navigate = useNavigate();
  // The effect must not re-run when navigate changes (it does on every route
  // change): a re-run between taking a queue and reading it would drop what
  // was taken.
  const navigateRef = useRef(navigate);
  navigateRef.current = navigate;
  useEffect(() => {
    let alive = true;
    const go = (to: string) => {
      if (alive) navigateRef.current(to);
    };
    const redeem = async (ticket: string) => {
      if (ticket && (await redeemHandoffTicket(ticket))) go("/");
    };
    const showSso = (query: string) => go(query ? `/sso/result?${query}` : "/sso/result");
    const offs: Array<() => void> = [];
    void (async () => {
      // What was taken from a queue is handled even if the frame is leaving.
      try {
        for (const ticket of texts(await invokeHost("take_pending_launcher_handoffs"))) await redeem(ticket);
      } catch {
        // nothing queued
      }
      if (!alive) return;
      offs.push(onHostEvent<unknown>("launcher-handoff", (p) => void redeem(typeof p === "string" ? p : "")));
      try {
        for (const query of texts(await invokeHost("take_pending_sso_results"))) showSso(query);
      } catch {
        // nothing queued
      }
      if (!alive) {
        offs.forEach((off) => off());
        return;
      }
      offs.push(onHostEvent<unknown>("sso-result", (p) => showSso(typeof p === "string" ? p : "")));
    })();
    return () => {
      alive = false;
      offs.forEach((off) => off());
    };
  }, []);
  return null;
}

function SignedOutLinks() {
  useBusinessLinks(undefined);
  return null;
}

/**
 * The frame present signed in or not: "/sso/result" always; signed out,
 * "/login" and every other path redirecting there.
 */
export function SignInFrame({ signedIn }: { signedIn: boolean }) {
  return (
    <MemoryRouter initialEntries={[initialEntry()]}>
      <HostIntake />
      {signedIn ? null : <SignedOutLinks />}
      <Routes>
        <Route path="/sso/result" element={<SsoResultPage />} />
        {signedIn ? (
          <Route path="*" element={null} />
        ) : (
          <>
            <Route path="/login" element={<LoginPage />} />
            <Route path="*" element={<Navigate to="/login" replace />} />
          </>
        )}
      </Routes>
    </MemoryRouter>
  );
}
