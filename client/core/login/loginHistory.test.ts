// @vitest-environment jsdom
import { beforeEach, describe, expect, it } from "vitest";
import {
  ENC_KEY_KEY,
  LOGIN_HISTORY_KEY,
  clearLoginHistory,
  forgetCompany,
  lastUsernameFor,
  loadSavedPassword,
  readLoginHistory,
  rememberLogin,
  savePassword,
} from "./loginHistory";

beforeEach(() => {
  localStorage.clear();
  sessionStorage.clear();
});

describe("login history", () => {
  it("keeps ten companies, most recent first; a listed company moves to the top with its new user", () => {
    for (let i = 1; i <= 11; i++) rememberLogin(`Co${i}`, `user${i}`);
    let companies = readLoginHistory().records.map((r) => r.company);
    expect(companies).toHaveLength(10);
    expect(companies[0]).toBe("Co11");
    expect(companies).not.toContain("Co1");

    rememberLogin("Co5", "alice");
    companies = readLoginHistory().records.map((r) => r.company);
    expect(companies.slice(0, 2)).toEqual(["Co5", "Co11"]);
    expect(companies.filter((c) => c === "Co5")).toHaveLength(1);
    expect(lastUsernameFor("Co5")).toBe("alice");
  });

  it.each(["not json", "null", '{"records":"x","savedPasswords":[1]}'])("reads %j as empty", (raw) => {
    localStorage.setItem(LOGIN_HISTORY_KEY, raw);
    expect(readLoginHistory()).toEqual({ records: [], savedPasswords: {} });
  });
});

describe("saved passwords", () => {
  it("round-trips through AES-GCM without keeping the password in clear", async () => {
    expect(await savePassword(" Demo Trading ", " demo ", "s3cret·密码")).toBe(true);
    expect(localStorage.getItem(LOGIN_HISTORY_KEY)).not.toContain("s3cret");
    expect(await loadSavedPassword("Demo Trading", "demo")).toBe("s3cret·密码");
    expect(await loadSavedPassword("Demo Trading", "other")).toBeUndefined();
  });

  it("needs company, user name and password", async () => {
    expect(await savePassword("", "u", "p")).toBe(false);
    expect(await savePassword("c", "  ", "p")).toBe(false);
    expect(await savePassword("c", "u", "")).toBe(false);
    expect(sessionStorage.getItem(ENC_KEY_KEY)).toBeNull();
  });

  it("cannot be read after the window's key is gone (a restart), nor with a foreign key", async () => {
    await savePassword("Co", "u", "pw");
    sessionStorage.removeItem(ENC_KEY_KEY);
    expect(await loadSavedPassword("Co", "u")).toBeUndefined();
    await savePassword("Other", "x", "pw2"); // creates a new key
    expect(await loadSavedPassword("Co", "u")).toBeUndefined();
    expect(await loadSavedPassword("Other", "x")).toBe("pw2");
  });

  it("removing a company removes all of its saved passwords, whatever the user names", async () => {
    rememberLogin("Co", "a");
    await savePassword("Co", "a", "1");
    await savePassword("Co", "b", "2");
    await savePassword("Co2", "a", "3");
    forgetCompany("Co");
    expect(Object.keys(readLoginHistory().savedPasswords)).toEqual(["Co2::a"]);
    expect(readLoginHistory().records).toEqual([]);
  });

  it("clearing the history drops the key as well", async () => {
    await savePassword("Co", "a", "1");
    clearLoginHistory();
    expect(localStorage.getItem(LOGIN_HISTORY_KEY)).toBeNull();
    expect(sessionStorage.getItem(ENC_KEY_KEY)).toBeNull();
  });
});
