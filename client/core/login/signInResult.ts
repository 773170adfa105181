import { requireProductScope } from "../auth/productScope";
import type { SessionTokens } from "../auth/tokens";

/** Reply of "auth/headless-login" and "auth/sso/exchange". */
export interface SignInResult {
  access_token: string;
  refresh_token?: string;
  id_token?: string;
  expires_in: number;
  org_id?: string;
  scopes?: string[];
  enterprise_id?: string;
}

export type { SessionTokens };

/** Checks the scope rule and turns a sign-in reply into session tokens. */
export function tokensFromSignIn(reply: SignInResult, now: number = Date.now()): SessionTokens {
  requireProductScope(reply.scopes);
  return {
    accessToken: reply.access_token,
    refreshToken: reply.refresh_token ?? "",
    idToken: reply.id_token ?? "",
    expiresAt: now + Number(reply.expires_in) * 1000,
    orgId: reply.org_id ?? "",
    scopes: Array.isArray(reply.scopes) ? reply.scopes : [],
  };
}
