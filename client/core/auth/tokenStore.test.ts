// @vitest-environment jsdom
import { describe, expect, it, vi } from "vitest";
import { apiSession } from "../api/session";
import { tokensFor, setUpSessionFixtures } from "./session.testkit";
import { storeTokens } from "./session";
import { clearLocalSession, getDisplayName, getTokens, isSignedIn, onTokensChanged, onUserChanged } from "./tokenStore";

setUpSessionFixtures();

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
