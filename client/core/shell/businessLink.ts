/**
 * Business drill-down links of the application's own scheme
 * ("korvex-finance://business?view=profit&…"): a strictly checked set of
 * parameters becomes the in-application path "/business?…"; anything else
 * rejects the whole link.
 */
import { BUSINESS_PATH } from "./navigation";

export const BUSINESS_DESTINATION_KEY = "ops-business-destination";

const ALLOWED = [
  "range",
  "asOf",
  "shopId",
  "marketplace",
  "marketplaceId",
  "asin",
  "sku",
  "from",
  "to",
  "timezone",
  "dateBasis",
  "currency",
] as const;

const MAX_VALUE_LENGTH = 256;
const DAY = /^\d{4}-\d{2}-\d{2}$/;
// eslint-disable-next-line no-control-regex
const CONTROL = /[\u0000-\u001f\u007f]/;

export function parseBusinessLink(text: string): string | undefined {
  let url: URL;
  try {
    url = new URL(text);
  } catch {
    return undefined;
  }
  if (url.protocol !== "korvex-finance:" || url.hostname !== "business") return undefined;
  if ((url.pathname !== "" && url.pathname !== "/") || url.username || url.password || url.port || url.hash) {
    return undefined;
  }
  // "korvex-finance://business/" keeps an empty path only without the slash
  if (url.pathname === "/") return undefined;
  const view = url.searchParams.get("view");
  if (view !== "profit" && view !== "costs") return undefined;
  const out = new URLSearchParams({ view });
  for (const key of ALLOWED) {
    const value = url.searchParams.get(key);
    if (value === null || value === "") continue;
    if (value.length > MAX_VALUE_LENGTH || CONTROL.test(value)) return undefined;
    if ((key === "from" || key === "to") && !DAY.test(value)) return undefined;
    out.set(key, value);
  }
  const from = out.get("from");
  const to = out.get("to");
  if (from && to && from > to) return undefined;
  return `${BUSINESS_PATH}?${out.toString()}`;
}
