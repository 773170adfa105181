/** The server's answer whether the signed-in account may use this application. */
import { getApiBase, joinApiPath } from "../api/apiBase";
import { PRODUCT_NOT_AUTHORISED, productId } from "./productScope";
import { getTokens } from "./tokenStore";

export const ACCESS_CHECK_FAILED = "暂时无法验证应用授权，请重试。";
export const ACCESS_REPLY_INVALID = "应用授权验证失败，请重试。";

/** Asks the server whether the signed-in account may use this application. */
export async function checkProductAccess(signal?: AbortSignal): Promise<void> {
  const tokens = getTokens();
  const headers: Record<string, string> = { Accept: "application/json" };
  if (tokens?.accessToken) headers.Authorization = `Bearer ${tokens.accessToken}`;
  if (tokens?.orgId) headers["X-Enterprise-Id"] = tokens.orgId;
  const url = joinApiPath(getApiBase(), `platform/products/${encodeURIComponent(productId())}/access`);
  const res = await fetch(url, { credentials: "include", headers, signal });
  if (res.status === 403) throw new Error(PRODUCT_NOT_AUTHORISED);
  if (!res.ok) throw new Error(ACCESS_CHECK_FAILED);
  let reply: { productId?: unknown; authorized?: unknown } | undefined;
  try {
    reply = (await res.json()) as typeof reply;
  } catch {
    reply = undefined;
  }
  if (reply?.productId !== productId() || reply?.authorized !== true) throw new Error(ACCESS_REPLY_INVALID);
}
