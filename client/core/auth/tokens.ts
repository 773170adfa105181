/**
 * Session tokens and what the client reads from them. The client does not
 * validate tokens: it only decodes the claims of the middle part.
 */

export interface SessionTokens {
  accessToken: string;
  refreshToken: string;
  idToken?: string;
  /** Expiry of the access token, epoch milliseconds. */
  expiresAt: number;
  orgId?: string;
  scopes?: string[];
}

export type Claims = Record<string, unknown>;

function base64UrlToText(part: string): string {
  let b64 = part.replace(/-/g, "+").replace(/_/g, "/");
  while (b64.length % 4 !== 0) b64 += "=";
  const binary = atob(b64);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return new TextDecoder("utf-8", { fatal: true }).decode(bytes);
}

/** Claims of a three-part signed token (base64url UTF-8 JSON), or none. */
export function decodeClaims(token: string | null | undefined): Claims | undefined {
  if (!token) return undefined;
  const parts = token.split(".");
  if (parts.length !== 3) return undefined;
  try {
    const claims: unknown = JSON.parse(base64UrlToText(parts[1]));
    return claims !== null && typeof claims === "object" && !Array.isArray(claims) ? (claims as Claims) : undefined;
  } catch {
    return undefined;
  }
}

/** User key: token subject + ":" + enterprise id (each empty when missing). */
export function userKeyOf(tokens: Pick<SessionTokens, "accessToken" | "orgId">): string {
  const sub = decodeClaims(tokens.accessToken)?.sub;
  return `${typeof sub === "string" || typeof sub === "number" ? String(sub) : ""}:${tokens.orgId ?? ""}`;
}

function isTextList(value: unknown): value is string[] {
  return Array.isArray(value) && value.every((v) => typeof v === "string");
}

/**
 * Granted scopes: the tokens' own list; else the access token's claim
 * `scopes` when a list, else its claim `scope` split at blanks; else none.
 */
export function grantedScopes(tokens: Pick<SessionTokens, "accessToken" | "scopes"> | undefined): string[] {
  if (!tokens) return [];
  if (Array.isArray(tokens.scopes)) return tokens.scopes;
  const claims = decodeClaims(tokens.accessToken);
  if (isTextList(claims?.scopes)) return claims.scopes;
  if (typeof claims?.scope === "string") return claims.scope.split(/\s+/).filter((s) => s !== "");
  return [];
}

/** True when the value has the fields of stored tokens. */
export function isSessionTokens(value: unknown): value is SessionTokens {
  if (value === null || typeof value !== "object") return false;
  const t = value as Partial<SessionTokens>;
  return typeof t.accessToken === "string" && typeof t.refreshToken === "string" && typeof t.expiresAt === "number";
}
