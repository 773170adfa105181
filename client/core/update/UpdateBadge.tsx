import { Spinner, Tooltip } from "@heroui/react";
import { useEffect, useState } from "react";
import { productId } from "../auth/productScope";
import { getAccessToken } from "../auth/session";
import { hostAppVersion } from "../host/hostBridge";
import { FORCED_UPGRADE_RED } from "../theme/fixedColors";
import { accountCall } from "../profile/accountApi";
import { productComponent, releaseTier, type Tier } from "./versions";

const CHECK_EVERY_MS = 6 * 3_600_000;
const SPIN_MS = 900;

interface Due {
  tier: Exclude<Tier, "upToDate">;
  version: string;
}

async function checkRelease(): Promise<Due | undefined> {
  if (!getAccessToken()) return undefined;
  const [train, current] = await Promise.all([
    accountCall<{ components?: unknown }>("platform/release-train/current", {
      query: { channel: "stable" },
      bearerOnly: true,
    }),
    hostAppVersion(),
  ]);
  const component = productComponent(train?.components, productId());
  if (!component) return undefined;
  const tier = releaseTier(component, current);
  return tier === "upToDate" ? undefined : { tier, version: component.version };
}

/** The top bar's upgrade badge; any failure hides it. */
export function UpdateBadge() {
  const [due, setDue] = useState<Due | undefined>();
  const [spinning, setSpinning] = useState(false);

  useEffect(() => {
    let alive = true;
    const check = () =>
      void checkRelease().then(
        (d) => {
          if (alive) setDue(d);
        },
        () => {
          if (alive) setDue(undefined);
        },
      );
    check();
    const timer = window.setInterval(check, CHECK_EVERY_MS);
    return () => {
      alive = false;
      window.clearInterval(timer);
    };
  }, []);

  if (!due) return null;
  const forced = due.tier === "forced";
  return (
    <Tooltip content={`升级到 ${due.version}`}>
      <button
        type="button"
        data-testid="update-badge"
        data-tier={due.tier}
        className={`flex h-7 items-center gap-1.5 rounded-full px-3 text-xs font-medium ${
          forced ? "text-white" : "bg-product-action text-primary-foreground"
        }`}
        style={forced ? { background: FORCED_UPGRADE_RED } : undefined}
        onClick={() => {
          setSpinning(true);
          window.setTimeout(() => setSpinning(false), SPIN_MS);
          window.location.href = `korvex-launcher://product/${productId()}?action=upgrade`;
        }}
      >
        {spinning ? <Spinner size="sm" color="white" /> : null}
        {forced ? "升级必需" : "可升级"} {due.version}
      </button>
    </Tooltip>
  );
}
