// @vitest-environment jsdom
import { describe, expect, it, vi } from "vitest";
import {
  REFRESH_RESPONSE_STALE,
  SESSION_EXPIRED,
  callSessionCommand,
  getDisplayName,
  getTokens,
  isSignedIn,
  onUserChanged,
  redeemHandoffTicket,
  refreshSession,
  saveSession,
  signOut,
  storeTokens,
  syncFromHost,
  waitForHostWrites,
  watchHostSession,
} from "./session";
import {
  loaded,
  refreshReply,
  replies,
  seen,
  token,
  tokensFor,
  useHost,
  setUpSessionFixtures,
} from "./session.testkit";

setUpSessionFixtures();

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
