// @vitest-environment jsdom
import { createServer, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { apiSession } from "../api/session";
import type { KorvexHostBridge } from "../host/hostBridge";
import { setPageLoader } from "./pageLoad";
import { PRODUCT_NOT_AUTHORISED } from "./productScope";
import {
  REFRESH_RESPONSE_STALE,
  SESSION_EXPIRED,
  callSessionCommand,
  checkProductAccess,
  clearLocalSession,
  getDisplayName,
  getTokens,
  isSignedIn,
  onTokensChanged,
  onUserChanged,
  redeemHandoffTicket,
  refreshSession,
  saveSession,
  signOut,
  storeTokens,
  syncFromHost,
  waitForHostWrites,
  watchHostSession,
  type HostSessionRecord,
  type SessionTokens,
} from "./session";
import { userKeyOf } from "./tokens";

// --- fixtures -------------------------------------------------------------------

const b64url = (text: string) => Buffer.from(text, "utf8").toString("base64url");
const token = (claims: Record<string, unknown>) => `h.${b64url(JSON.stringify(claims))}.s`;

function tokensFor(sub: string, org: string, refresh: string, expiresIn = 3_600_000): SessionTokens {
  return {
    accessToken: token({ sub, scopes: ["launcher:finance:read"] }),
    refreshToken: refresh,
    idToken: "",
    expiresAt: Date.now() + expiresIn,
    orgId: org,
    scopes: ["launcher:finance:read"],
  };
}

/**
 * The desktop host as the page sees it: the session commands with the
 * store's guard rule, events, and failures as plain message texts.
 */
class HostDouble implements KorvexHostBridge {
  record: HostSessionRecord | null = null;
  calls: string[] = [];
  /** Texts that the next calls of a command fail with, in order. */
  failures: Record<string, string[]> = {};
  private listeners = new Map<string, Set<(payload: unknown) => void>>();
  private clock = 1000;

  async invoke(command: string, args: Record<string, unknown> = {}): Promise<unknown> {
    this.calls.push(command);
    await new Promise((r) => setTimeout(r, 1));
    const failure = this.failures[command]?.shift();
    if (failure) throw failure;
    switch (command) {
      case "read_session_credential":
        return this.record ? { ...this.record } : null;
      case "write_session_credential": {
        const guard = args.expectedSession as Record<string, unknown> | undefined | null;
        if (guard) {
          const r = this.record;
          const passes =
            r && !r.loggedOut
              ? guard.accessToken === r.accessToken &&
                guard.refreshToken === r.refreshToken &&
                guard.userKey === r.userKey &&
                guard.updatedAt === r.updatedAt
              : !r && Object.values(guard).every((v) => v === null || v === undefined);
          if (!passes) throw "session changed";
        }
        this.record = {
          loggedOut: false,
          accessToken: args.accessToken as string,
          refreshToken: args.refreshToken as string,
          idToken: (args.idToken as string | null) ?? null,
          expiresAt: args.expiresAt as number,
          orgId: (args.orgId as string | null) ?? null,
          userKey: (args.userKey as string) ?? "",
          scopes: args.scopes as string[],
          updatedBy: args.updatedBy as string,
          updatedAt: ++this.clock,
        };
        return null;
      }
      case "clear_session_credential":
        this.record = {
          loggedOut: true,
          accessToken: "",
          refreshToken: "",
          idToken: null,
          expiresAt: 0,
          orgId: null,
          userKey: "",
          scopes: [],
          updatedBy: "logout",
          updatedAt: ++this.clock,
        };
        return null;
      default:
        throw `Command ${command} not found`;
    }
  }

  on(name: string, callback: (payload: unknown) => void): () => void {
    if (!this.listeners.has(name)) this.listeners.set(name, new Set());
    this.listeners.get(name)!.add(callback);
    return () => this.listeners.get(name)?.delete(callback);
  }

  emit(name: string, payload: unknown = null): void {
    for (const cb of this.listeners.get(name) ?? []) cb(payload);
  }

  /** What another application on the machine would write. */
  hold(tokens: SessionTokens): void {
    this.record = {
      loggedOut: false,
      accessToken: tokens.accessToken,
      refreshToken: tokens.refreshToken,
      idToken: null,
      expiresAt: tokens.expiresAt,
      orgId: tokens.orgId ?? null,
      userKey: userKeyOf(tokens),
      scopes: tokens.scopes ?? [],
      updatedBy: "launcher",
      updatedAt: ++this.clock,
    };
  }
}

// --- a Finance API server for the auth calls ------------------------------------------

interface Seen {
  path: string;
  body: string;
  headers: Record<string, string | string[] | undefined>;
}
type Reply = { status: number; body?: unknown; delayMs?: number };

let server: Server;
let seen: Seen[] = [];
let replies: Record<string, Reply> = {};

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

let host: HostDouble | undefined;
let loaded: string[] = [];

function useHost(): HostDouble {
  host = new HostDouble();
  window.__korvexHost = host;
  return host;
}

beforeEach(() => {
  clearLocalSession();
  sessionStorage.clear();
  localStorage.clear();
  seen = [];
  replies = {};
  loaded = [];
  setPageLoader((path) => loaded.push(path));
});

afterEach(async () => {
  await waitForHostWrites()?.catch(() => undefined);
  delete window.__korvexHost;
  host = undefined;
  setPageLoader(null);
});

const refreshReply = (access: string, refresh: string, org = "7"): Reply => ({
  status: 200,
  body: { access_token: access, refresh_token: refresh, expires_in: 3600, org_id: org, scopes: ["platform:admin"] },
});

// --- tests ----------------------------------------------------------------------------

describe("stored tokens", () => {
  it("are still attached 10 s after expiry, but the client counts as signed out", () => {
    storeTokens({ ...tokensFor("u1", "7", "r1"), expiresAt: Date.now() - 10_000 });
    expect(getTokens()).toBeDefined();
    expect(isSignedIn()).toBe(false);
    expect(apiSession().getAccessToken()).toBe(getTokens()!.accessToken);
    expect(apiSession().getSelectedOrgId()).toBe("7");
    storeTokens({ ...tokensFor("u1", "7", "r1"), expiresAt: Date.now() - 30_000 });
    expect(getTokens()).toBeUndefined();
  });

  it("keep the persistent keys and notify token and user listeners, logging a throwing one", () => {
    const events: string[] = [];
    const errors = vi.spyOn(console, "error").mockImplementation(() => undefined);
    const offs = [
      onTokensChanged(() => {
        throw new Error("boom");
      }),
      onTokensChanged((t) => events.push(`tokens ${t?.refreshToken ?? "none"}`)),
      onUserChanged((next, prev) => events.push(`user ${prev ?? "none"} → ${next ?? "none"}`)),
    ];
    const t = tokensFor("u1", "7", "r1");
    storeTokens(t, "Demo · demo");
    storeTokens({ ...t, refreshToken: "r2" });
    clearLocalSession();
    offs.forEach((off) => off());
    const logged = errors.mock.calls.map((c) => c[0]);
    errors.mockRestore();
    expect(events).toEqual(["tokens r1", "user none → u1:7", "tokens r2", "tokens none", "user u1:7 → none"]);
    expect(logged).toEqual(Array(3).fill("[auth] onTokensChanged handler error:"));
    expect(localStorage.getItem("refresh_token")).toBeNull();
    expect(getDisplayName()).toBe("用户");
  });
});

describe("host command queue", () => {
  it("retries 'session lock busy' twice, and a third busy fails", async () => {
    const h = useHost();
    h.failures.clear_session_credential = ["session lock busy", "session lock busy"];
    await callSessionCommand("clear_session_credential");
    expect(h.calls).toEqual(Array(3).fill("clear_session_credential"));
    h.failures.clear_session_credential = Array(3).fill("session lock busy");
    await expect(callSessionCommand("clear_session_credential")).rejects.toThrow("session lock busy");
  });

  it("runs commands in call order; a failed one does not stop the next; a missing command counts as done", async () => {
    const h = useHost();
    h.failures.write_session_credential = ["session io: disk full"];
    const first = callSessionCommand("write_session_credential", { accessToken: "a" });
    const second = callSessionCommand("no_such_command");
    const third = callSessionCommand("clear_session_credential");
    await expect(first).rejects.toThrow("session io: disk full");
    await expect(second).resolves.toBeUndefined();
    await third;
    expect(h.calls).toEqual(["write_session_credential", "no_such_command", "clear_session_credential"]);
    expect(h.record?.loggedOut).toBe(true);
  });
});

describe("saveSession", () => {
  it.each(["session changed", "session io: disk full"])(
    "restores the previous tokens and display values exactly when the host refuses the write with %s",
    async (refusal) => {
      const h = useHost();
      const previous = tokensFor("u1", "7", "r-old");
      storeTokens(previous, "Old Co · old", false);
      sessionStorage.setItem("korvex_auth_source", "sso");
      localStorage.setItem("korvex_avatar_url", "https://img/old.png");
      const before = { ...sessionStorage };
      const beforePersistent = { ...localStorage };
      const users: Array<string | undefined> = [];
      const off = onUserChanged((next) => users.push(next));

      h.failures.write_session_credential = [refusal];
      await expect(saveSession(tokensFor("u2", "7", "r-new"), "New Co · new")).rejects.toThrow(refusal);
      off();
      expect({ ...sessionStorage }).toEqual(before);
      expect({ ...localStorage }).toEqual(beforePersistent);
      expect(getTokens()).toEqual(previous);
      expect(getDisplayName()).toBe("Old Co · old");
      expect(users).toEqual(["u2:7", "u1:7"]);
    },
  );

  it("clears everything it wrote when there was no session before", async () => {
    const h = useHost();
    h.failures.write_session_credential = Array(3).fill("session lock busy");
    await expect(saveSession(tokensFor("u2", "7", "r"), "New")).rejects.toThrow("session lock busy");
    expect(getTokens()).toBeUndefined();
    expect({ ...localStorage }).toEqual({});
    expect({ ...sessionStorage }).toEqual({});
  });

  it("publishes to the host and keeps the new session on success", async () => {
    const h = useHost();
    const t = tokensFor("u2", "7", "r");
    await saveSession(t, "Demo Trading · demo");
    await waitForHostWrites();
    expect(h.record).toMatchObject({ accessToken: t.accessToken, userKey: "u2:7", orgId: "7", idToken: null });
    expect(getDisplayName()).toBe("Demo Trading · demo");
  });
});

describe("refreshSession", () => {
  it("two refreshes started together send one request", async () => {
    storeTokens(tokensFor("u1", "7", "r1"));
    replies["auth/refresh"] = { ...refreshReply(token({ sub: "u1" }), "r2"), delayMs: 30 };
    const [a, b] = await Promise.all([refreshSession(), refreshSession()]);
    expect(a).toBe(b);
    expect(seen.filter((s) => s.path === "auth/refresh")).toHaveLength(1);
    expect(JSON.parse(seen[0].body)).toEqual({ organizationId: "7", refreshToken: "r1" });
    expect(getTokens()?.refreshToken).toBe("r2");
  });

  it("drops its result when a sign-in overtakes it", async () => {
    storeTokens(tokensFor("u1", "7", "r1"));
    replies["auth/refresh"] = { ...refreshReply(token({ sub: "u1" }), "r2"), delayMs: 400 };
    const refresh = refreshSession();
    await new Promise((r) => setTimeout(r, 10));
    const signIn = tokensFor("u9", "7", "r9");
    storeTokens(signIn);
    await expect(refresh).rejects.toThrow(REFRESH_RESPONSE_STALE);
    expect(getTokens()).toEqual(signIn);
  });

  it.each([
    [401, SESSION_EXPIRED, undefined],
    [503, "会话续期暂时失败（HTTP 503），请稍后重试", "r1"],
  ])("answered %i fails with its text", async (status, message, refreshLeft) => {
    storeTokens(tokensFor("u1", "7", "r1"));
    replies["auth/refresh"] = { status, body: { message: "no" } };
    await expect(refreshSession()).rejects.toThrow(message);
    expect(getTokens()?.refreshToken).toBe(refreshLeft);
  });

  it("inside the host takes a newer credential of the same user instead of asking the server", async () => {
    const h = useHost();
    storeTokens(tokensFor("u1", "7", "r1", 5_000), undefined, false);
    const newer = tokensFor("u1", "7", "r-launcher");
    h.hold(newer);
    const result = await refreshSession();
    expect(result.refreshToken).toBe("r-launcher");
    expect(seen).toEqual([]);
  });

  it("a host that rejects the guarded write makes the refresh re-sync and fail", async () => {
    const h = useHost();
    const mine = tokensFor("u1", "7", "r1", 10_000);
    storeTokens(mine, undefined, false);
    h.hold({ ...mine, expiresAt: mine.expiresAt - 1000 });
    replies["auth/refresh"] = refreshReply(token({ sub: "u1" }), "r2");
    // another application writes between the guard read and the write
    const realInvoke = h.invoke.bind(h);
    h.invoke = async (command, args) => {
      if (command === "write_session_credential") h.hold(tokensFor("u1", "7", "r-other"));
      return realInvoke(command, args);
    };
    await expect(refreshSession()).rejects.toThrow("session changed");
    expect(getTokens()?.refreshToken).toBe("r-other");
  });
});

describe("syncFromHost", () => {
  it("publishes a valid local session to a host that holds nothing", async () => {
    const h = useHost();
    const mine = tokensFor("u1", "7", "r1");
    storeTokens(mine, undefined, false);
    expect(await syncFromHost()).toBe(true);
    expect(h.record).toMatchObject({ accessToken: mine.accessToken, refreshToken: "r1", userKey: "u1:7" });
  });

  it("a record of another user arriving by event clears the local session before storing it", async () => {
    const h = useHost();
    storeTokens(tokensFor("u1", "7", "r1"), "Old name", false);
    const stop = await watchHostSession();
    const changes: Array<[string | undefined, string | undefined]> = [];
    const off = onUserChanged((next, prev) => changes.push([prev, next]));
    const other = tokensFor("u2", "7", "r2");
    h.hold(other);
    h.emit("korvex-session-changed");
    await vi.waitFor(() => expect(getTokens()?.refreshToken).toBe("r2"));
    off();
    stop();
    expect(changes).toEqual([
      ["u1:7", undefined],
      [undefined, "u2:7"],
    ]);
    expect(getDisplayName()).toBe("用户");
  });

  it("a host sign-out clears the local session", async () => {
    const h = useHost();
    storeTokens(tokensFor("u1", "7", "r1"), undefined, false);
    await callSessionCommand("clear_session_credential");
    expect(h.record?.loggedOut).toBe(true);
    expect(await syncFromHost()).toBe(false);
    expect(getTokens()).toBeUndefined();
  });

  it("outside the host renews from the persistent refresh token alone", async () => {
    localStorage.setItem("refresh_token", "r-kept");
    localStorage.setItem("selected_org_id", "7");
    replies["auth/refresh"] = refreshReply(token({ sub: "u1" }), "r-next");
    expect(await syncFromHost()).toBe(true);
    expect(JSON.parse(seen[0].body)).toEqual({ organizationId: "7", refreshToken: "r-kept" });
    expect(getTokens()?.orgId).toBe("7");
  });
});

describe("redeemHandoffTicket", () => {
  const ticket = "a".repeat(40);

  it("fails without asking the server while the host's credential is signed out", async () => {
    const h = useHost();
    await callSessionCommand("clear_session_credential");
    expect(await redeemHandoffTicket(ticket)).toBe(false);
    expect(seen).toEqual([]);
    expect(h.record?.loggedOut).toBe(true);
    expect(getTokens()).toBeUndefined();
  });

  it("stores and publishes the redeemed tokens", async () => {
    const h = useHost();
    replies["auth/launcher-handoff"] = {
      status: 200,
      body: {
        access_token: token({ sub: "u5" }),
        refresh_token: "r5",
        org_id: "7",
        expires_at: Date.now() + 60_000,
        scopes: ["launcher:finance:read"],
      },
    };
    expect(await redeemHandoffTicket(ticket)).toBe(true);
    expect(JSON.parse(seen[0].body)).toEqual({ ticket, productId: "finance" });
    expect(h.record?.userKey).toBe("u5:7");
    expect(isSignedIn()).toBe(true);
  });

  it.each([
    ["another user holds the host", { status: 200, scopes: ["platform:admin"] }, true],
    ["no product scope", { status: 200, scopes: ["other:read"] }, false],
    ["a refused ticket", { status: 410, scopes: ["platform:admin"] }, false],
  ])("gives false for %s", async (_name, { status, scopes }, otherUser) => {
    const h = useHost();
    if (otherUser) h.hold(tokensFor("someone", "7", "rx"));
    replies["auth/launcher-handoff"] = {
      status,
      body: { access_token: token({ sub: "u5" }), refresh_token: "r5", org_id: "7", expires_in: 60, scopes },
    };
    expect(await redeemHandoffTicket(ticket)).toBe(false);
    expect(getTokens()).toBeUndefined();
  });
});

describe("signOut", () => {
  it("clears the host, the stores and the server session, then loads /login", async () => {
    const h = useHost();
    const t = tokensFor("u1", "7", "r1");
    storeTokens(t, "Demo", false);
    replies["auth/logout"] = { status: 204 };
    await signOut();
    expect(h.record?.loggedOut).toBe(true);
    expect(getTokens()).toBeUndefined();
    expect(localStorage.getItem("refresh_token")).toBeNull();
    expect(seen.map((s) => [s.path, s.headers.authorization])).toEqual([["auth/logout", `Bearer ${t.accessToken}`]]);
    expect(loaded).toEqual(["/login"]);
  });

  it("fails with the host's text and keeps the session when the host cannot clear", async () => {
    const h = useHost();
    storeTokens(tokensFor("u1", "7", "r1"), undefined, false);
    h.failures.clear_session_credential = ["session io: read-only file system"];
    await expect(signOut()).rejects.toThrow("session io: read-only file system");
    expect(isSignedIn()).toBe(true);
    expect(loaded).toEqual([]);
  });
});

describe("checkProductAccess", () => {
  it.each([
    [{ status: 200, body: { productId: "finance", authorized: true } }, undefined],
    [{ status: 403, body: { message: "x" } }, PRODUCT_NOT_AUTHORISED],
    [{ status: 500 }, "暂时无法验证应用授权，请重试。"],
    [{ status: 200, body: { productId: "other", authorized: true } }, "应用授权验证失败，请重试。"],
  ])("reply %j", async (reply, message) => {
    storeTokens(tokensFor("u1", "7", "r1"), undefined, false);
    replies["platform/products/finance/access"] = reply;
    const check = checkProductAccess();
    if (message) await expect(check).rejects.toThrow(message);
    else await expect(check).resolves.toBeUndefined();
    expect(seen[0].headers["x-enterprise-id"]).toBe("7");
  });
});
