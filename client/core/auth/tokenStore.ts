/**
 * The client's stored tokens: the per-window and persistent keys, the session
 * epoch, and the listeners of token and user changes. Nothing here talks to
 * the host or the server.
 *
 * The session epoch grows on every store, clear, sign-in start and sign-out
 * start; a step that began under one epoch and finds another drops its result.
 */
import { setApiSessionProvider } from "../api/session";
import { readKey, removeKey, writeKey } from "./stores";
import { decodeClaims, grantedScopes, isSessionTokens, userKeyOf, type Claims, type SessionTokens } from "./tokens";

const TOKENS_KEY = "korvex_tokens";
export const DISPLAY_NAME_KEY = "korvex_display_name";
export const AVATAR_URL_KEY = "korvex_avatar_url";
export const AUTH_SOURCE_KEY = "korvex_auth_source";
const REFRESH_TOKEN_KEY = "refresh_token";
const USER_KEY_KEY = "session_user_key";
const ORG_ID_KEY = "selected_org_id";

/** Tokens stay attached to requests this long after their expiry. */
export const GRACE_MS = 30_000;
const DEFAULT_DISPLAY_NAME = "用户";

// --- epoch and listeners -------------------------------------------------------

let epoch = 0;

export function sessionEpoch(): number {
  return epoch;
}

/** Raises the epoch; a sign-in or sign-out start calls this. */
export function bumpSessionEpoch(): number {
  return ++epoch;
}

type TokensListener = (tokens: SessionTokens | undefined) => void;
type UserListener = (next: string | undefined, previous: string | undefined) => void;

const tokenListeners = new Set<TokensListener>();
const userListeners = new Set<UserListener>();
let lastUserKey: string | undefined;

export function onTokensChanged(listener: TokensListener): () => void {
  tokenListeners.add(listener);
  return () => tokenListeners.delete(listener);
}

export function onUserChanged(listener: UserListener): () => void {
  userListeners.add(listener);
  return () => userListeners.delete(listener);
}

/** The user key that the last store or clear announced (none without tokens). */
export function currentUserKey(): string | undefined {
  return lastUserKey;
}

/** Tells the token listeners, then the user listeners when the user key changed; a throwing listener is logged. */
export function announceTokens(tokens: SessionTokens | undefined): void {
  for (const listener of [...tokenListeners]) {
    try {
      listener(tokens);
    } catch (err) {
      console.error("[auth] onTokensChanged handler error:", err);
    }
  }
  const key = tokens ? userKeyOf(tokens) : undefined;
  if (key === lastUserKey) return;
  const previous = lastUserKey;
  lastUserKey = key;
  for (const listener of [...userListeners]) {
    try {
      listener(key, previous);
    } catch (err) {
      console.error("[auth] onUserChanged handler error:", err);
    }
  }
}

// --- reading -------------------------------------------------------------------

/** The stored tokens whatever their expiry. */
export function storedTokens(): SessionTokens | undefined {
  const raw = readKey("perWindow", TOKENS_KEY);
  if (!raw) return undefined;
  try {
    const parsed: unknown = JSON.parse(raw);
    return isSessionTokens(parsed) ? parsed : undefined;
  } catch {
    return undefined;
  }
}

/** The stored tokens, unless they expired 30 seconds ago or earlier. */
export function getTokens(): SessionTokens | undefined {
  const tokens = storedTokens();
  if (!tokens) return undefined;
  return tokens.expiresAt <= Date.now() - GRACE_MS ? undefined : tokens;
}

export function isSignedIn(): boolean {
  const tokens = getTokens();
  return !!tokens && tokens.expiresAt > Date.now();
}

export function getAccessToken(): string | undefined {
  return getTokens()?.accessToken || undefined;
}

export function getSelectedOrgId(): string | undefined {
  return getTokens()?.orgId || undefined;
}

/** Claims of the id token, else of the access token, while tokens are held. */
export function getUser(): Claims | undefined {
  const tokens = getTokens();
  if (!tokens) return undefined;
  return decodeClaims(tokens.idToken) ?? decodeClaims(tokens.accessToken);
}

/** The granted scopes of the current tokens. */
export function getScopes(): string[] {
  return grantedScopes(getTokens());
}

export function hasAnyScope(...scopes: string[]): boolean {
  if (!isSignedIn()) return false;
  if (scopes.length === 0) return true;
  const granted = getScopes();
  return scopes.some((s) => granted.includes(s));
}

export function storedDisplayName(): string | undefined {
  return readKey("perWindow", DISPLAY_NAME_KEY) || readKey("persistent", DISPLAY_NAME_KEY) || undefined;
}

export function getDisplayName(): string {
  return storedDisplayName() ?? DEFAULT_DISPLAY_NAME;
}

/** The persistent refresh token, kept when the per-window tokens are gone. */
export function storedRefreshToken(): string | undefined {
  return readKey("persistent", REFRESH_TOKEN_KEY) || undefined;
}

/** The persistent selected enterprise. */
export function storedOrgId(): string | undefined {
  return readKey("persistent", ORG_ID_KEY) || undefined;
}

/** The user key of the stored tokens, else the persistent one, else none. */
export function localUserKey(): string | undefined {
  const tokens = storedTokens();
  if (tokens) return userKeyOf(tokens);
  return readKey("persistent", USER_KEY_KEY) ?? undefined;
}

/** True while anything of a session is stored: tokens, a refresh token or a user key. */
export function hasLocalSession(): boolean {
  return (
    !!readKey("perWindow", TOKENS_KEY) ||
    !!readKey("persistent", REFRESH_TOKEN_KEY) ||
    !!readKey("persistent", USER_KEY_KEY)
  );
}

// --- writing -------------------------------------------------------------------

/** Raises the epoch and writes the tokens and the display name, without telling listeners yet. */
export function writeStoredTokens(tokens: SessionTokens, displayName: string | undefined): void {
  epoch++;
  writeKey("perWindow", TOKENS_KEY, JSON.stringify(tokens));
  if (displayName) {
    writeKey("perWindow", DISPLAY_NAME_KEY, displayName);
    writeKey("persistent", DISPLAY_NAME_KEY, displayName);
  }
  if (tokens.refreshToken) writeKey("persistent", REFRESH_TOKEN_KEY, tokens.refreshToken);
  writeKey("persistent", USER_KEY_KEY, userKeyOf(tokens));
  if (tokens.orgId) writeKey("persistent", ORG_ID_KEY, tokens.orgId);
}

/** Stores tokens here only (no host write) and tells the listeners. */
export function storeTokensLocally(tokens: SessionTokens, displayName?: string): void {
  writeStoredTokens(tokens, displayName);
  announceTokens(tokens);
}

export function clearLocalSession(): void {
  epoch++;
  for (const key of [REFRESH_TOKEN_KEY, ORG_ID_KEY, USER_KEY_KEY]) removeKey("persistent", key);
  for (const key of [TOKENS_KEY, DISPLAY_NAME_KEY, AVATAR_URL_KEY, AUTH_SOURCE_KEY]) removeKey("perWindow", key);
  for (const key of [DISPLAY_NAME_KEY, AVATAR_URL_KEY]) removeKey("persistent", key);
  announceTokens(undefined);
}

// The Finance API client attaches this session's token and enterprise.
setApiSessionProvider({ getAccessToken, getSelectedOrgId });

/** Announce the tokens present at load so listeners start from them. */
lastUserKey = (() => {
  const tokens = storedTokens();
  return tokens ? userKeyOf(tokens) : undefined;
})();
