/**
 * The desktop host's shared session credential: the session commands (one at
 * a time, in call order, through one queue), the compare-before-write guard,
 * adoption of newer credentials that other applications wrote, and bringing
 * the stored tokens in line with the host's record. Outside the host every
 * step counts as done.
 */
import { hostFailureText, invokeHost, isHost } from "../host/hostBridge";
import {
  clearLocalSession,
  hasLocalSession,
  isSignedIn,
  localUserKey,
  sessionEpoch,
  storedDisplayName,
  storedTokens,
  storeTokensLocally,
} from "./tokenStore";
import { userKeyOf, type SessionTokens } from "./tokens";

export const SESSION_CHANGED = "session changed";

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

export const NONE_GUARD: SessionWriteGuard = { accessToken: null, refreshToken: null, userKey: null, updatedAt: null };

// --- the command queue -----------------------------------------------------------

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

// --- writing and reading the record ------------------------------------------------

function hostUpdatedBy(): string {
  try {
    return window.location.hostname || "desktop";
  } catch {
    return "desktop";
  }
}

/** True when the tokens have what the host's record needs. */
export function hasHostFields(tokens: SessionTokens): boolean {
  return tokens.accessToken !== "" && tokens.refreshToken !== "" && Number.isFinite(tokens.expiresAt);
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

// --- following the host ---------------------------------------------------------------

/**
 * Takes the host's credential when it is a newer one of the same user and
 * enterprise: same user key and enterprise, expiry not earlier, another
 * refresh token. Gives the stored tokens, or none.
 */
export async function adoptHostSession(orgId: string | undefined): Promise<SessionTokens | undefined> {
  const local = localUserKey();
  if (!local || !orgId) return undefined;
  const started = sessionEpoch();
  try {
    const record = await readHostRecord();
    if (!record || sessionEpoch() !== started) return undefined;
    if (!record.accessToken || !record.refreshToken) return undefined;
    if (recordUserKey(record) !== local || (record.orgId ?? "") !== orgId) return undefined;
    const current = storedTokens();
    if (current && record.expiresAt < current.expiresAt) return undefined;
    if (current && record.refreshToken === current.refreshToken) return undefined;
    const tokens = tokensOfRecord(record, current?.idToken);
    storeTokensLocally(tokens, storedDisplayName());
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
 * The host's part of a sync that began under epoch `started`: adopts the
 * host's credential, publishes a valid local one to an empty host, clears on
 * a host sign-out. Gives whether a valid session stands when that is decided
 * here, none when the caller goes on with the local session (also when the
 * host failed: its state stays as it was).
 */
export async function alignWithHost(started: number): Promise<boolean | undefined> {
  try {
    await settledQueue();
    const record = await readHostRecord();
    if (sessionEpoch() !== started) return isSignedIn();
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
      storeTokensLocally(tokensOfRecord(record));
    }
    if (record && isSignedIn()) return true;
  } catch {
    // the host's state stays as it was; go on with the local one
  }
  return undefined;
}
