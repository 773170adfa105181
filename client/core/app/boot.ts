/**
 * The boot, once per page load: a hand-off ticket from the launch arguments
 * ("--handoff=<ticket>") or from the address (`handoff`), else a sync with
 * the host's session. Stops as soon as the signed-in user changes; failures
 * are ignored (the user then sees the sign-in page).
 */
import { onUserChanged, redeemHandoffTicket, syncFromHost } from "../auth/session";
import { invokeHost } from "../host/hostBridge";

const HANDOFF_ARG = "--handoff=";

let booting: Promise<void> | undefined;
let done = false;

export function bootDone(): boolean {
  return done;
}

export function bootOnce(): Promise<void> {
  booting ??= boot().finally(() => {
    done = true;
  });
  return booting;
}

async function boot(): Promise<void> {
  let userChanged = false;
  const off = onUserChanged(() => {
    userChanged = true;
  });
  try {
    try {
      const args = await invokeHost<unknown>("get_launch_args");
      const arg = Array.isArray(args)
        ? args.find((a): a is string => typeof a === "string" && a.startsWith(HANDOFF_ARG))
        : undefined;
      if (arg && (await redeemHandoffTicket(arg.slice(HANDOFF_ARG.length)))) return;
    } catch {
      // no launch arguments
    }
    if (userChanged) return;

    const params = new URLSearchParams(window.location.search);
    const ticket = params.get("handoff");
    if (ticket !== null) {
      window.history.replaceState(window.history.state, "", window.location.pathname + window.location.hash);
      if (ticket !== "" && (await redeemHandoffTicket(ticket))) return;
    }
    if (userChanged) return;

    await syncFromHost();
  } catch {
    // the sign-in page follows
  } finally {
    off();
  }
}
