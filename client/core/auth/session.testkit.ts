/**
 * What the session tests share: token fixtures, a stand-in of the desktop
 * host that keeps the session store's rules, a Finance API server for the
 * auth calls, and the hooks that reset all of them between tests.
 */
import { createServer, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import { afterAll, afterEach, beforeAll, beforeEach, vi } from "vitest";
import type { KorvexHostBridge } from "../host/hostBridge";
import type { HostSessionRecord } from "./hostSession";
import { setPageLoader } from "./pageLoad";
import { clearLocalSession } from "./tokenStore";
import { waitForHostWrites } from "./hostSession";
import { userKeyOf, type SessionTokens } from "./tokens";

// --- tokens -------------------------------------------------------------------------

const b64url = (text: string) => Buffer.from(text, "utf8").toString("base64url");
export const token = (claims: Record<string, unknown>) => `h.${b64url(JSON.stringify(claims))}.s`;

export function tokensFor(sub: string, org: string, refresh: string, expiresIn = 3_600_000): SessionTokens {
  return {
    accessToken: token({ sub, scopes: ["launcher:finance:read"] }),
    refreshToken: refresh,
    idToken: "",
    expiresAt: Date.now() + expiresIn,
    orgId: org,
    scopes: ["launcher:finance:read"],
  };
}

// --- the desktop host ---------------------------------------------------------------

/** The session file as the host keeps it; an older application may have written no user key. */
interface StoredSession {
  accessToken: string;
  refreshToken: string;
  idToken: string | null;
  expiresAt: number;
  orgId: string | null;
  userKey: string | null;
  scopes: string[];
  updatedBy: string;
  updatedAt: number;
}

/** The host's identity of a stored session: its user key, else ":" + enterprise, else "__legacy__". */
function identityKey(s: Pick<StoredSession, "userKey" | "orgId">): string {
  if (s.userKey) return s.userKey;
  if (s.orgId) return `:${s.orgId}`;
  return "__legacy__";
}

/**
 * The desktop host as the page sees it: the session commands with the
 * store's rules (the guard compares the identity key that a read shows, a
 * sign-out leaves a marker that a write removes, the expiry rule keeps a
 * later expiry of the same identity), events, and failures as plain texts.
 */
export class HostDouble implements KorvexHostBridge {
  stored: StoredSession | null = null;
  loggedOutMarker = false;
  calls: string[] = [];
  /** Texts that the next calls of a command fail with, in order. */
  failures: Record<string, string[]> = {};
  private listeners = new Map<string, Set<(payload: unknown) => void>>();
  private clock = 1000;

  /** What "read_session_credential" answers. */
  get record(): HostSessionRecord | null {
    const s = this.stored;
    if (s) return { loggedOut: false, ...s, userKey: identityKey(s) };
    if (!this.loggedOutMarker) return null;
    const none = { accessToken: "", refreshToken: "", idToken: null, expiresAt: 0, orgId: null, userKey: "" };
    return { loggedOut: true, ...none, scopes: [], updatedBy: "logout", updatedAt: 0 };
  }

  async invoke(command: string, args: Record<string, unknown> = {}): Promise<unknown> {
    this.calls.push(command);
    await new Promise((r) => setTimeout(r, 1));
    const failure = this.failures[command]?.shift();
    if (failure) throw failure;
    switch (command) {
      case "read_session_credential":
        return this.record;
      case "write_session_credential":
        this.write(args);
        return null;
      case "clear_session_credential":
        this.loggedOutMarker = true;
        this.stored = null;
        return null;
      default:
        throw `Command ${command} not found`;
    }
  }

  private write(args: Record<string, unknown>): void {
    const guard = args.expectedSession as Record<string, unknown> | undefined | null;
    const current = this.stored;
    if (guard) {
      const field = (name: string) => guard[name] ?? null;
      const passes = current
        ? field("accessToken") === current.accessToken &&
          field("refreshToken") === current.refreshToken &&
          field("userKey") === identityKey(current) &&
          field("updatedAt") === current.updatedAt
        : ["accessToken", "refreshToken", "userKey", "updatedAt"].every((k) => field(k) === null) &&
          !this.loggedOutMarker;
      if (!passes) throw "session changed";
    }
    const next: StoredSession = {
      accessToken: args.accessToken as string,
      refreshToken: args.refreshToken as string,
      idToken: (args.idToken as string | null) ?? null,
      expiresAt: args.expiresAt as number,
      orgId: (args.orgId as string | null) ?? null,
      userKey: (args.userKey as string | null) ?? null,
      scopes: args.scopes as string[],
      updatedBy: args.updatedBy as string,
      updatedAt: ++this.clock,
    };
    let keep = false;
    if (current && identityKey(current) === identityKey(next)) {
      const sameTokens = current.accessToken === next.accessToken && current.refreshToken === next.refreshToken;
      keep = sameTokens ? next.expiresAt < current.expiresAt : next.expiresAt <= current.expiresAt;
    }
    if (!keep) this.stored = next;
    this.loggedOutMarker = false;
  }

  on(name: string, callback: (payload: unknown) => void): () => void {
    if (!this.listeners.has(name)) this.listeners.set(name, new Set());
    this.listeners.get(name)!.add(callback);
    return () => this.listeners.get(name)?.delete(callback);
  }

  emit(name: string, payload: unknown = null): void {
    for (const cb of this.listeners.get(name) ?? []) cb(payload);
  }

  /** What another application on the machine would have written. */
  hold(tokens: SessionTokens, userKey: string | null = userKeyOf(tokens)): void {
    this.stored = {
      accessToken: tokens.accessToken,
      refreshToken: tokens.refreshToken,
      idToken: null,
      expiresAt: tokens.expiresAt,
      orgId: tokens.orgId ?? null,
      userKey,
      scopes: tokens.scopes ?? [],
      updatedBy: "launcher",
      updatedAt: ++this.clock,
    };
    this.loggedOutMarker = false;
  }
}

let host: HostDouble | undefined;

export function useHost(): HostDouble {
  host = new HostDouble();
  window.__korvexHost = host;
  return host;
}

// --- a Finance API server for the auth calls ------------------------------------------

export interface Seen {
  path: string;
  body: string;
  headers: Record<string, string | string[] | undefined>;
}
export type Reply = { status: number; body?: unknown; delayMs?: number };

/** Requests the server saw, and its replies by path (without /api/v1/); reset before each test. */
export const seen: Seen[] = [];
export const replies: Record<string, Reply> = {};
/** Paths of full page loads; reset before each test. */
export const loaded: string[] = [];

export const refreshReply = (access: string, refresh: string, org = "7"): Reply => ({
  status: 200,
  body: { access_token: access, refresh_token: refresh, expires_in: 3600, org_id: org, scopes: ["platform:admin"] },
});

/** Starts the server for the file's tests and resets stores, host and server between tests. */
export function setUpSessionFixtures(): void {
  let server: Server;

  beforeAll(async () => {
    server = createServer((req, res) => {
      let body = "";
      req.on("data", (c: Buffer) => (body += c.toString("utf8")));
      req.on("end", () => {
        const path = new URL(req.url ?? "/", "http://x").pathname.replace("/api/v1/", "");
        seen.push({ path, body, headers: req.headers });
        const reply = replies[path] ?? { status: 404, body: { message: "not found" } };
        setTimeout(() => {
          res.writeHead(reply.status, { "Content-Type": "application/json" });
          res.end(reply.body === undefined ? "" : JSON.stringify(reply.body));
        }, reply.delayMs ?? 0);
      });
    });
    await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
    vi.stubEnv("VITE_FINANCE_API_ORIGIN", `http://127.0.0.1:${(server.address() as AddressInfo).port}`);
  });

  afterAll(async () => {
    vi.unstubAllEnvs();
    await new Promise((resolve) => server.close(resolve));
  });

  beforeEach(() => {
    clearLocalSession();
    sessionStorage.clear();
    localStorage.clear();
    seen.length = 0;
    for (const path of Object.keys(replies)) delete replies[path];
    loaded.length = 0;
    setPageLoader((path) => loaded.push(path));
  });

  afterEach(async () => {
    await waitForHostWrites()?.catch(() => undefined);
    delete window.__korvexHost;
    host = undefined;
    setPageLoader(null);
  });
}
