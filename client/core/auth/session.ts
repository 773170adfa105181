/**
 * The signed-in session: the client's stored tokens, their publication to the
 * desktop host's shared session credential, adoption of newer credentials that
 * other applications wrote, refresh, launcher hand-off, sign-out and the
 * product access check.
 *
 * Concurrency: the client runs on one thread; asynchronous steps interleave.
 * The session epoch grows on every store, clear, sign-in start and sign-out
 * start; a step that began under one epoch and finds another drops its result.
 * Host commands that write or clear run one at a time, in call order, through
 * one queue. Refreshes with the same inputs share one request.
 */
import { getApiBase, joinApiPath } from "../api/apiBase";
import { setApiSessionProvider } from "../api/session";
import { hostFailureText, invokeHost, isHost, onHostEvent } from "../host/hostBridge";
import { loadPage } from "./pageLoad";
import { PRODUCT_NOT_AUTHORISED, productId, requireProductScope } from "./productScope";
import { readKey, removeKey, writeKey, type StoreName } from "./stores";
import { decodeClaims, grantedScopes, isSessionTokens, userKeyOf, type Claims, type SessionTokens } from "./tokens";

export type { SessionTokens } from "./tokens";

const TOKENS_KEY = "korvex_tokens";
const DISPLAY_NAME_KEY = "korvex_display_name";
const AVATAR_URL_KEY = "korvex_avatar_url";
const AUTH_SOURCE_KEY = "korvex_auth_source";
const REFRESH_TOKEN_KEY = "refresh_token";
const USER_KEY_KEY = "session_user_key";
const ORG_ID_KEY = "selected_org_id";

/** Tokens stay attached to requests this long after their expiry. */
const GRACE_MS = 30_000;
const DEFAULT_DISPLAY_NAME = "用户";

export const SESSION_CHANGED = "session changed";
export const REFRESH_REQUEST_STALE = "会话已变更，忽略旧续期请求";
export const REFRESH_RESPONSE_STALE = "会话已变更，忽略旧续期响应";
export const SESSION_EXPIRED = "会话已过期，请重新登录";
export const ACCESS_CHECK_FAILED = "暂时无法验证应用授权，请重试。";
export const ACCESS_REPLY_INVALID = "应用授权验证失败，请重试。";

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

function notify(tokens: SessionTokens | undefined): void {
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

// --- stored tokens ---------------------------------------------------------------

/** The stored tokens whatever their expiry. */
function storedTokens(): SessionTokens | undefined {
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

function storedDisplayName(): string | undefined {
  return readKey("perWindow", DISPLAY_NAME_KEY) || readKey("persistent", DISPLAY_NAME_KEY) || undefined;
}

export function getDisplayName(): string {
  return storedDisplayName() ?? DEFAULT_DISPLAY_NAME;
}

/** The user key of the stored tokens, else the persistent one, else none. */
function localUserKey(): string | undefined {
  const tokens = storedTokens();
  if (tokens) return userKeyOf(tokens);
  return readKey("persistent", USER_KEY_KEY) ?? undefined;
}

function hasLocalSession(): boolean {
  return (
    !!readKey("perWindow", TOKENS_KEY) ||
    !!readKey("persistent", REFRESH_TOKEN_KEY) ||
    !!readKey("persistent", USER_KEY_KEY)
  );
}

function hasHostFields(tokens: SessionTokens): boolean {
  return tokens.accessToken !== "" && tokens.refreshToken !== "" && Number.isFinite(tokens.expiresAt);
}

/** Stores tokens; returns the queued host write when there is one. */
function storeTokensWithWrite(
  tokens: SessionTokens,
  displayName: string | undefined,
  hostWrite: boolean,
): Promise<void> | undefined {
  epoch++;
  writeKey("perWindow", TOKENS_KEY, JSON.stringify(tokens));
  if (displayName) {
    writeKey("perWindow", DISPLAY_NAME_KEY, displayName);
    writeKey("persistent", DISPLAY_NAME_KEY, displayName);
  }
  if (tokens.refreshToken) writeKey("persistent", REFRESH_TOKEN_KEY, tokens.refreshToken);
  writeKey("persistent", USER_KEY_KEY, userKeyOf(tokens));
  if (tokens.orgId) writeKey("persistent", ORG_ID_KEY, tokens.orgId);
  let write: Promise<void> | undefined;
  if (hostWrite && hasHostFields(tokens)) {
    write = writeHostSession(tokens);
    // the caller may not wait for it; an unobserved failure is not an error here
    write.catch(() => undefined);
  }
  notify(tokens);
  return write;
}

export function storeTokens(tokens: SessionTokens, displayName?: string, hostWrite = true): void {
  storeTokensWithWrite(tokens, displayName, hostWrite);
}

export function clearLocalSession(): void {
  epoch++;
  for (const key of [REFRESH_TOKEN_KEY, ORG_ID_KEY, USER_KEY_KEY]) removeKey("persistent", key);
  for (const key of [TOKENS_KEY, DISPLAY_NAME_KEY, AVATAR_URL_KEY, AUTH_SOURCE_KEY]) removeKey("perWindow", key);
  for (const key of [DISPLAY_NAME_KEY, AVATAR_URL_KEY]) removeKey("persistent", key);
  notify(undefined);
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
  const after = epoch;
  if (!write) return;
  try {
    await write;
  } catch (err) {
    if (epoch === after) {
      if (previous) storeTokens(previous, undefined, false);
      else clearLocalSession();
      for (const [store, key, value] of remembered) {
        if (value === null) removeKey(store, key);
        else writeKey(store, key, value);
      }
    }
    throw err;
  }
}

// --- host session commands -------------------------------------------------------

/** What the host's "read_session_credential" returns. */
export interface HostSessionRecord {
  loggedOut: boolean;
  accessToken: string;
  refreshToken: string;
  idToken: string | null;
  expiresAt: number;
  orgId: string | null;
  userKey: string;
  scopes: string[];
  updatedBy: string;
  updatedAt: number;
}

/** The compare-before-write guard of a host write. */
export interface SessionWriteGuard {
  accessToken: string | null;
  refreshToken: string | null;
  userKey: string | null;
  updatedAt: number | null;
}

const NONE_GUARD: SessionWriteGuard = { accessToken: null, refreshToken: null, userKey: null, updatedAt: null };

let hostQueue: Promise<unknown> = Promise.resolve();

const delay = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

/** True when a failure text says that the host does not offer the command. */
export function isMissingCommand(text: string): boolean {
  return /unknown command/i.test(text) || /command.*not found/i.test(text) || /not found.*command/i.test(text);
}

async function runWithRetries(name: string, args: Record<string, unknown>): Promise<unknown> {
  const waits = [100, 200];
  for (let attempt = 0; ; attempt++) {
    try {
      return await invokeHost(name, args);
    } catch (err) {
      const text = hostFailureText(err);
      if (text.includes("session lock busy") && attempt < waits.length) {
        await delay(waits[attempt]);
        continue;
      }
      if (isMissingCommand(text)) return undefined;
      throw new Error(text, { cause: err });
    }
  }
}

/**
 * Runs a session command that writes or clears after every earlier one has
 * settled; "session lock busy" is retried after 100 and 200 ms; a missing
 * command counts as done. Outside the host it succeeds at once.
 */
export function callSessionCommand(name: string, args: Record<string, unknown> = {}): Promise<unknown> {
  if (!isHost()) {
    const done = Promise.resolve(undefined);
    hostQueue = done;
    return done;
  }
  const settled = hostQueue.then(
    () => undefined,
    () => undefined,
  );
  const call = settled.then(() => runWithRetries(name, args));
  hostQueue = call;
  return call;
}

/** Settles with the latest queued host command. */
export function waitForHostWrites(): Promise<unknown> {
  return hostQueue;
}

function settledQueue(): Promise<void> {
  return hostQueue.then(
    () => undefined,
    () => undefined,
  );
}

function hostUpdatedBy(): string {
  try {
    return window.location.hostname || "desktop";
  } catch {
    return "desktop";
  }
}

export function writeHostSession(tokens: SessionTokens, guard?: SessionWriteGuard): Promise<void> {
  const args: Record<string, unknown> = {
    accessToken: tokens.accessToken,
    refreshToken: tokens.refreshToken,
    idToken: tokens.idToken || null,
    expiresAt: Math.trunc(tokens.expiresAt),
    orgId: tokens.orgId || null,
    userKey: userKeyOf(tokens),
    scopes: Array.isArray(tokens.scopes) ? tokens.scopes : [],
    updatedBy: hostUpdatedBy(),
  };
  if (guard) args.expectedSession = guard;
  return callSessionCommand("write_session_credential", args).then(() => undefined);
}

function isRecord(value: unknown): value is HostSessionRecord {
  return value !== null && typeof value === "object" && !Array.isArray(value);
}

/** Reads the host record without waiting for the queue; none outside the host or when the host lacks the command. */
async function readHostRecord(): Promise<HostSessionRecord | null | undefined> {
  if (!isHost()) return undefined;
  try {
    const record = await invokeHost("read_session_credential");
    return isRecord(record) ? record : null;
  } catch (err) {
    const text = hostFailureText(err);
    if (isMissingCommand(text)) return undefined;
    throw new Error(text, { cause: err });
  }
}

function recordUserKey(record: HostSessionRecord): string | undefined {
  if (record.userKey) return record.userKey;
  if (!record.accessToken) return undefined;
  return userKeyOf({ accessToken: record.accessToken, orgId: record.orgId ?? "" });
}

/**
 * The guard for a host write: waits for queued commands, reads the record,
 * and fails with "session changed" when the host is signed out or (without
 * force) holds another user — clearing the local session first.
 */
export async function readHostSession(force: boolean): Promise<SessionWriteGuard | undefined> {
  await settledQueue();
  const record = await readHostRecord();
  if (record === undefined) return undefined;
  if (record === null) return { ...NONE_GUARD };
  const local = localUserKey();
  const otherUser = !!record.accessToken && !!local && recordUserKey(record) !== local;
  if (record.loggedOut || (!force && otherUser)) {
    if (!force) clearLocalSession();
    throw new Error(SESSION_CHANGED);
  }
  return {
    accessToken: record.accessToken || null,
    refreshToken: record.refreshToken || null,
    userKey: record.accessToken ? (recordUserKey(record) ?? null) : null,
    updatedAt: typeof record.updatedAt === "number" ? record.updatedAt : null,
  };
}

function tokensOfRecord(record: HostSessionRecord, fallbackIdToken?: string): SessionTokens {
  return {
    accessToken: record.accessToken,
    refreshToken: record.refreshToken,
    idToken: record.idToken || fallbackIdToken || "",
    expiresAt: record.expiresAt,
    orgId: record.orgId ?? "",
    scopes: Array.isArray(record.scopes) ? record.scopes : [],
  };
}

/**
 * Takes the host's credential when it is a newer one of the same user and
 * enterprise: same user key and enterprise, expiry not earlier, another
 * refresh token. Gives the stored tokens, or none.
 */
export async function adoptHostSession(orgId: string | undefined): Promise<SessionTokens | undefined> {
  const local = localUserKey();
  if (!local || !orgId) return undefined;
  const started = epoch;
  try {
    const record = await readHostRecord();
    if (!record || epoch !== started) return undefined;
    if (!record.accessToken || !record.refreshToken) return undefined;
    if (recordUserKey(record) !== local || (record.orgId ?? "") !== orgId) return undefined;
    const current = storedTokens();
    if (current && record.expiresAt < current.expiresAt) return undefined;
    if (current && record.refreshToken === current.refreshToken) return undefined;
    const tokens = tokensOfRecord(record, current?.idToken);
    storeTokens(tokens, storedDisplayName(), false);
    return tokens;
  } catch {
    return undefined;
  }
}

function sameList(a: readonly string[] | undefined, b: readonly string[] | undefined): boolean {
  const x = a ?? [];
  const y = b ?? [];
  return x.length === y.length && x.every((v, i) => v === y[i]);
}

function differsFromStored(record: HostSessionRecord, stored: SessionTokens | undefined): boolean {
  if (!stored) return true;
  return (
    record.accessToken !== stored.accessToken ||
    record.refreshToken !== stored.refreshToken ||
    (record.orgId ?? "") !== (stored.orgId ?? "") ||
    record.expiresAt !== stored.expiresAt ||
    (record.idToken ?? "") !== (stored.idToken ?? "") ||
    !sameList(record.scopes, stored.scopes)
  );
}

/**
 * Brings the client in line with the host's session: adopts the host's
 * credential, publishes a local one to an empty host, clears on a host
 * sign-out; then refreshes when only a refresh token is left. True when a
 * valid session stands afterwards.
 */
export async function syncFromHost(): Promise<boolean> {
  const started = epoch;
  if (isHost()) {
    try {
      await settledQueue();
      const record = await readHostRecord();
      if (epoch !== started) return isSignedIn();
      if (record && record.loggedOut) {
        // Nothing stored: clearing again would only raise the epoch and stop a
        // sign-out that is about to reload the client.
        if (hasLocalSession()) clearLocalSession();
        return false;
      }
      if (record === null && isSignedIn()) {
        const tokens = storedTokens();
        if (tokens) await writeHostSession(tokens, { ...NONE_GUARD });
        return true;
      }
      if (
        record &&
        record.accessToken &&
        record.refreshToken &&
        record.orgId &&
        Number.isFinite(record.expiresAt) &&
        differsFromStored(record, storedTokens())
      ) {
        if (recordUserKey(record) !== localUserKey()) clearLocalSession();
        storeTokens(tokensOfRecord(record), undefined, false);
      }
      if (record && isSignedIn()) return true;
    } catch {
      // the host's state stays as it was; go on with the local one
    }
  }
  if (epoch !== started && !storedTokens()) return false;
  if (isSignedIn()) return true;
  if (!readKey("persistent", REFRESH_TOKEN_KEY)) return false;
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

function authUrl(path: string): string {
  return joinApiPath(getApiBase(), path);
}

function postAuth(path: string, body: unknown, headers: Record<string, string> = {}): Promise<Response> {
  return fetch(authUrl(path), {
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
  const refreshToken = stored?.refreshToken || readKey("persistent", REFRESH_TOKEN_KEY) || "";
  const enterprise = orgId || stored?.orgId || readKey("persistent", ORG_ID_KEY) || "";
  const key = JSON.stringify([getApiBase(), enterprise, refreshToken, epoch]);
  const running = runningRefreshes.get(key);
  if (running) return running;
  const run = runRefresh(enterprise, refreshToken).finally(() => runningRefreshes.delete(key));
  runningRefreshes.set(key, run);
  return run;
}

async function runRefresh(enterprise: string, initialRefreshToken: string): Promise<SessionTokens> {
  let refreshToken = initialRefreshToken;
  if (isHost()) {
    const before = epoch;
    const adopted = await adoptHostSession(enterprise);
    if (adopted) {
      if (validForAWhile(adopted)) return adopted;
      refreshToken = adopted.refreshToken;
    } else if (epoch !== before) {
      throw new Error(REFRESH_REQUEST_STALE);
    }
  }

  const started = epoch;
  let guard: SessionWriteGuard | undefined;
  if (isHost()) {
    guard = await readHostSession(false);
    if (epoch !== started) throw new Error(REFRESH_REQUEST_STALE);
  }

  const body: Record<string, string> = { organizationId: enterprise };
  if (refreshToken) body.refreshToken = refreshToken;
  const res = await postAuth("auth/refresh", body);

  if (res.status === 401) {
    if (epoch !== started) throw new Error(REFRESH_RESPONSE_STALE);
    const adopted = await adoptHostSession(enterprise);
    if (adopted) {
      if (validForAWhile(adopted)) return adopted;
      return refreshSession(enterprise);
    }
    if (epoch !== started) throw new Error(REFRESH_RESPONSE_STALE);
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
  if (epoch !== started) throw new Error(REFRESH_RESPONSE_STALE);

  try {
    await writeHostSession(tokens, guard);
  } catch (err) {
    if (err instanceof Error && err.message.includes(SESSION_CHANGED) && epoch === started) await syncFromHost();
    throw err;
  }
  if (epoch !== started) throw new Error(REFRESH_RESPONSE_STALE);
  storeTokens(tokens, storedDisplayName(), false);
  return tokens;
}

/**
 * Redeems a launcher's one-time hand-off ticket. False on any failure, when
 * the host is signed out, when another user holds the host's session, and
 * when the session changed meanwhile; nothing is stored then.
 */
export async function redeemHandoffTicket(ticket: string): Promise<boolean> {
  const started = ++epoch;
  try {
    const guard = await readHostSession(true);
    if (epoch !== started) return false;
    const res = await postAuth("auth/launcher-handoff", { ticket, productId: productId() });
    if (!res.ok || epoch !== started) return false;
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
    if (epoch !== started) return false;
    storeTokens(tokens, undefined, false);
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
  const started = ++epoch;
  const accessToken = storedTokens()?.accessToken;
  await callSessionCommand("clear_session_credential");
  if (epoch !== started) return;
  clearLocalSession();
  const cleared = epoch;
  try {
    await postAuth("auth/logout", undefined, accessToken ? { Authorization: `Bearer ${accessToken}` } : {});
  } catch {
    // the server session ends by itself
  }
  if (redirectPath && epoch === cleared) loadPage(redirectPath);
}

/** Asks the server whether the signed-in account may use this application. */
export async function checkProductAccess(signal?: AbortSignal): Promise<void> {
  const tokens = getTokens();
  const headers: Record<string, string> = { Accept: "application/json" };
  if (tokens?.accessToken) headers.Authorization = `Bearer ${tokens.accessToken}`;
  if (tokens?.orgId) headers["X-Enterprise-Id"] = tokens.orgId;
  const res = await fetch(authUrl(`platform/products/${encodeURIComponent(productId())}/access`), {
    credentials: "include",
    headers,
    signal,
  });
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

// The Finance API client attaches this session's token and enterprise.
setApiSessionProvider({ getAccessToken, getSelectedOrgId });

/** Announce the tokens present at load so listeners start from them. */
lastUserKey = (() => {
  const tokens = storedTokens();
  return tokens ? userKeyOf(tokens) : undefined;
})();
