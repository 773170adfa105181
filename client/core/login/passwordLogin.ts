import { getApiBase, joinApiPath } from "../api/apiBase";
import { productId } from "../auth/productScope";
import { SESSION_CHANGED, bumpSessionEpoch, sessionEpoch } from "../auth/session";
import { tokensFromSignIn, type SessionTokens, type SignInResult } from "./signInResult";

export const LOGIN_FAILED_DEFAULT = "登录失败，请检查公司名称、用户名和密码";

async function failureMessage(res: Response): Promise<string> {
  try {
    const body: unknown = await res.json();
    if (body && typeof body === "object") {
      const message = (body as { message?: unknown }).message;
      if (typeof message === "string" && message !== "") return message;
      if (Array.isArray(message) && message.length > 0) return message.map(String).join("；");
    }
  } catch {
    // not JSON: use the fixed text
  }
  return LOGIN_FAILED_DEFAULT;
}

/** Password sign-in: company, user name and password for this product. */
export async function passwordLogin(company: string, username: string, password: string): Promise<SessionTokens> {
  const started = bumpSessionEpoch();
  const res = await fetch(joinApiPath(getApiBase(), "auth/headless-login"), {
    method: "POST",
    credentials: "include",
    headers: { Accept: "application/json", "Content-Type": "application/json" },
    body: JSON.stringify({ companyName: company, username, password, productId: productId() }),
  });
  if (!res.ok) throw new Error(await failureMessage(res));
  const reply = (await res.json()) as SignInResult;
  if (sessionEpoch() !== started) throw new Error(SESSION_CHANGED);
  return tokensFromSignIn(reply);
}

/** Whether the company forces single sign-on. Any failure means it does not. */
export async function fetchSsoEnforcement(company: string, signal?: AbortSignal): Promise<boolean> {
  try {
    const url = `${joinApiPath(getApiBase(), "auth/sso/enforce-status")}?${new URLSearchParams({ company })}`;
    const res = await fetch(url, { credentials: "omit", signal });
    if (!res.ok) return false;
    const body = (await res.json()) as { enforced?: unknown };
    return body?.enforced === true;
  } catch {
    return false;
  }
}

export type SsoProvider = "feishu" | "dingtalk" | "wecom";

/** Address of the server's single sign-on page for a provider. */
export function ssoAuthorizeUrl(provider: SsoProvider, company: string, returnTo: string): string {
  const query = new URLSearchParams({ returnTo, slug: company, app: productId() });
  return `${joinApiPath(getApiBase(), `auth/sso/${provider}/authorize`)}?${query}`;
}
