/**
 * The signed-in session as the pages use it: storing a sign-in result and
 * publishing it to the desktop host, syncing with the host, refresh, launcher
 * hand-off and sign-out. The parts live beside this file — the stored tokens
 * (tokenStore), the host's shared credential (hostSession) and the product
 * access check (productAccess) — and are offered here as one entry point.
 *
 * Concurrency: the client runs on one thread; asynchronous steps interleave.
 * A step that began under one session epoch and finds another drops its
 * result. Host commands that write or clear run one at a time, in call order,
 * through one queue. Refreshes with the same inputs share one request.
 */
import { getApiBase, joinApiPath } from "../api/apiBase";
import { isHost, onHostEvent } from "../host/hostBridge";
import {
  SESSION_CHANGED,
  adoptHostSession,
  alignWithHost,
  callSessionCommand,
  hasHostFields,
  readHostSession,
  writeHostSession,
  type SessionWriteGuard,
} from "./hostSession";
import { loadPage } from "./pageLoad";
import { productId, requireProductScope } from "./productScope";
import { readKey, removeKey, writeKey, type StoreName } from "./stores";
import {
  AUTH_SOURCE_KEY,
  AVATAR_URL_KEY,
  DISPLAY_NAME_KEY,
  GRACE_MS,
  announceTokens,
  bumpSessionEpoch,
  clearLocalSession,
  isSignedIn,
  sessionEpoch,
  storedDisplayName,
  storedOrgId,
  storedRefreshToken,
  storedTokens,
  storeTokensLocally,
  writeStoredTokens,
} from "./tokenStore";
import { userKeyOf, type SessionTokens } from "./tokens";

export type { SessionTokens } from "./tokens";
export {
  bumpSessionEpoch,
  clearLocalSession,
  currentUserKey,
  getAccessToken,
  getDisplayName,
  getScopes,
  getSelectedOrgId,
  getTokens,
  getUser,
  hasAnyScope,
  isSignedIn,
  onTokensChanged,
  onUserChanged,
  sessionEpoch,
} from "./tokenStore";
export {
  SESSION_CHANGED,
  adoptHostSession,
  callSessionCommand,
  isMissingCommand,
  readHostSession,
  waitForHostWrites,
  writeHostSession,
  type HostSessionRecord,
  type SessionWriteGuard,
} from "./hostSession";
export { ACCESS_CHECK_FAILED, ACCESS_REPLY_INVALID, checkProductAccess } from "./productAccess";

export const REFRESH_REQUEST_STALE = "会话已变更，忽略旧续期请求";
export const REFRESH_RESPONSE_STALE = "会话已变更，忽略旧续期响应";
export const SESSION_EXPIRED = "会话已过期，请重新登录";

// --- storing -----------------------------------------------------------------------

/** Stores tokens; returns the queued host write when there is one. */
function storeTokensWithWrite(
  tokens: SessionTokens,
  displayName: string | undefined,
  hostWrite: boolean,
): Promise<void> | undefined {
  writeStoredTokens(tokens, displayName);
  let write: Promise<void> | undefined;
  if (hostWrite && hasHostFields(tokens)) {
    write = writeHostSession(tokens);
    // the caller may not wait for it; an unobserved failure is not an error here
    write.catch(() => undefined);
  }
  announceTokens(tokens);
  return write;
}

export function storeTokens(tokens: SessionTokens, displayName?: string, hostWrite = true): void {
  storeTokensWithWrite(tokens, displayName, hostWrite);
}

const REMEMBERED_KEYS = [DISPLAY_NAME_KEY, AVATAR_URL_KEY, AUTH_SOURCE_KEY];

/**
 * Stores a sign-in result and publishes it to the host. When the host refuses
 * the write and nothing else changed the session meanwhile, the previous
 * tokens and the remembered display values come back exactly.
 */
export async function saveSession(tokens: SessionTokens, displayName?: string): Promise<void> {
  const previous = storedTokens();
  const remembered: Array<[StoreName, string, string | null]> = [];
  for (const store of ["perWindow", "persistent"] as const) {
    for (const key of REMEMBERED_KEYS) remembered.push([store, key, readKey(store, key)]);
  }
  const write = storeTokensWithWrite(tokens, displayName, true);
  const after = sessionEpoch();
  if (!write) return;
  try {
    await write;
  } catch (err) {
    if (sessionEpoch() === after) {
      if (previous) storeTokensLocally(previous);
      else clearLocalSession();
      for (const [store, key, value] of remembered) {
        if (value === null) removeKey(store, key);
        else writeKey(store, key, value);
      }
    }
    throw err;
  }
}

// --- host sync -------------------------------------------------------------------------

/**
 * Brings the client in line with the host's session: adopts the host's
 * credential, publishes a local one to an empty host, clears on a host
 * sign-out; then refreshes when only a refresh token is left. True when a
 * valid session stands afterwards.
 */
export async function syncFromHost(): Promise<boolean> {
  const started = sessionEpoch();
  if (isHost()) {
    const decided = await alignWithHost(started);
    if (decided !== undefined) return decided;
  }
  if (sessionEpoch() !== started && !storedTokens()) return false;
  if (isSignedIn()) return true;
  if (!storedRefreshToken()) return false;
  try {
    await refreshSession();
    return true;
  } catch {
    return false;
  }
}

/** Re-syncs on the host's session and identity events; the result stops listening. */
export async function watchHostSession(): Promise<() => void> {
  try {
    const offs = [
      onHostEvent("korvex-identity-changed", () => void syncFromHost()),
      onHostEvent("korvex-session-changed", () => void syncFromHost()),
    ];
    return () => offs.forEach((off) => off());
  } catch {
    return () => undefined;
  }
}

// --- server calls -------------------------------------------------------------------

function postAuth(path: string, body: unknown, headers: Record<string, string> = {}): Promise<Response> {
  return fetch(joinApiPath(getApiBase(), path), {
    method: "POST",
    credentials: "include",
    headers: { Accept: "application/json", "Content-Type": "application/json", ...headers },
    body: JSON.stringify(body),
  });
}

interface TokenReply {
  access_token?: string;
  refresh_token?: string;
  id_token?: string;
  expires_in?: number;
  expires_at?: number;
  org_id?: string;
  scopes?: string[];
}

const runningRefreshes = new Map<string, Promise<SessionTokens>>();

/** Tokens still valid for more than 30 seconds. */
function validForAWhile(tokens: SessionTokens): boolean {
  return tokens.expiresAt > Date.now() + GRACE_MS;
}

/**
 * Renews the tokens for the enterprise (default: the stored one). Calls with
 * the same API base, enterprise, refresh token and epoch share one request.
 */
export function refreshSession(orgId?: string): Promise<SessionTokens> {
  const stored = storedTokens();
  const refreshToken = stored?.refreshToken || storedRefreshToken() || "";
  const enterprise = orgId || stored?.orgId || storedOrgId() || "";
  const key = JSON.stringify([getApiBase(), enterprise, refreshToken, sessionEpoch()]);
  const running = runningRefreshes.get(key);
  if (running) return running;
  const run = runRefresh(enterprise, refreshToken).finally(() => runningRefreshes.delete(key));
  runningRefreshes.set(key, run);
  return run;
}

async function runRefresh(enterprise: string, initialRefreshToken: string): Promise<SessionTokens> {
  let refreshToken = initialRefreshToken;
  if (isHost()) {
    const before = sessionEpoch();
    const adopted = await adoptHostSession(enterprise);
    if (adopted) {
      if (validForAWhile(adopted)) return adopted;
      refreshToken = adopted.refreshToken;
    } else if (sessionEpoch() !== before) {
      throw new Error(REFRESH_REQUEST_STALE);
    }
  }

  const started = sessionEpoch();
  let guard: SessionWriteGuard | undefined;
  if (isHost()) {
    guard = await readHostSession(false);
    if (sessionEpoch() !== started) throw new Error(REFRESH_REQUEST_STALE);
  }

  const body: Record<string, string> = { organizationId: enterprise };
  if (refreshToken) body.refreshToken = refreshToken;
  const res = await postAuth("auth/refresh", body);

  if (res.status === 401) {
    if (sessionEpoch() !== started) throw new Error(REFRESH_RESPONSE_STALE);
    const adopted = await adoptHostSession(enterprise);
    if (adopted) {
      if (validForAWhile(adopted)) return adopted;
      return refreshSession(enterprise);
    }
    if (sessionEpoch() !== started) throw new Error(REFRESH_RESPONSE_STALE);
    clearLocalSession();
    throw new Error(SESSION_EXPIRED);
  }
  if (!res.ok) throw new Error(`会话续期暂时失败（HTTP ${res.status}），请稍后重试`);

  const reply = (await res.json()) as TokenReply;
  const current = storedTokens();
  const tokens: SessionTokens = {
    accessToken: reply.access_token ?? "",
    refreshToken: reply.refresh_token || refreshToken || "",
    idToken: reply.id_token || current?.idToken || "",
    expiresAt: Date.now() + Number(reply.expires_in) * 1000,
    orgId: reply.org_id || enterprise || "",
    scopes: Array.isArray(reply.scopes) ? reply.scopes : current?.scopes,
  };
  if (sessionEpoch() !== started) throw new Error(REFRESH_RESPONSE_STALE);

  try {
    await writeHostSession(tokens, guard);
  } catch (err) {
    if (err instanceof Error && err.message.includes(SESSION_CHANGED) && sessionEpoch() === started)
      await syncFromHost();
    throw err;
  }
  if (sessionEpoch() !== started) throw new Error(REFRESH_RESPONSE_STALE);
  storeTokensLocally(tokens, storedDisplayName());
  return tokens;
}

/**
 * Redeems a launcher's one-time hand-off ticket. False on any failure, when
 * the host is signed out, when another user holds the host's session, and
 * when the session changed meanwhile; nothing is stored then.
 */
export async function redeemHandoffTicket(ticket: string): Promise<boolean> {
  const started = bumpSessionEpoch();
  try {
    const guard = await readHostSession(true);
    if (sessionEpoch() !== started) return false;
    const res = await postAuth("auth/launcher-handoff", { ticket, productId: productId() });
    if (!res.ok || sessionEpoch() !== started) return false;
    const reply = (await res.json()) as TokenReply;
    const expiresAt =
      typeof reply.expires_at === "number" ? reply.expires_at : Date.now() + Number(reply.expires_in) * 1000;
    if (!reply.access_token || !reply.refresh_token || !reply.org_id) return false;
    if (!Number.isFinite(expiresAt) || expiresAt <= Date.now()) return false;
    requireProductScope(reply.scopes);
    const tokens: SessionTokens = {
      accessToken: reply.access_token,
      refreshToken: reply.refresh_token,
      idToken: reply.id_token ?? "",
      expiresAt,
      orgId: reply.org_id,
      scopes: Array.isArray(reply.scopes) ? reply.scopes : [],
    };
    if (guard?.userKey && guard.userKey !== userKeyOf(tokens)) return false;
    await writeHostSession(tokens, guard);
    if (sessionEpoch() !== started) return false;
    storeTokensLocally(tokens);
    return true;
  } catch {
    return false;
  }
}

/**
 * Signs out everywhere: the host's credential (its failure is the sign-out's
 * failure), the local stores, the server session; then a full load of the
 * redirect path. Stops quietly when another session change overtakes it.
 */
export async function signOut(redirectPath = "/login"): Promise<void> {
  const started = bumpSessionEpoch();
  const accessToken = storedTokens()?.accessToken;
  await callSessionCommand("clear_session_credential");
  if (sessionEpoch() !== started) return;
  clearLocalSession();
  const cleared = sessionEpoch();
  try {
    await postAuth("auth/logout", undefined, accessToken ? { Authorization: `Bearer ${accessToken}` } : {});
  } catch {
    // the server session ends by itself
  }
  if (redirectPath && sessionEpoch() === cleared) loadPage(redirectPath);
}
