// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { callSessionCommand, readHostSession, writeHostSession } from "./hostSession";
import { token, tokensFor, useHost, setUpSessionFixtures } from "./session.testkit";

setUpSessionFixtures();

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

describe("the write guard", () => {
  it("taken from a record that an older application wrote without a user key, lets the next write through", async () => {
    const h = useHost();
    h.hold(tokensFor("u1", "7", "r-old"), null);
    expect(h.record?.userKey).toBe(":7");
    const guard = await readHostSession(true);
    expect(guard).toMatchObject({ refreshToken: "r-old", userKey: ":7" });
    const next = { ...tokensFor("u1", "7", "r-new"), accessToken: token({ sub: "u1", n: 2 }) };
    await writeHostSession(next, guard);
    expect(h.record).toMatchObject({ refreshToken: "r-new", userKey: "u1:7" });
  });

  it.each([
    ["another write came between", (h: ReturnType<typeof useHost>) => h.hold(tokensFor("u1", "7", "r-other"))],
    ["the host signed out meanwhile", (h: ReturnType<typeof useHost>) => void h.invoke("clear_session_credential")],
  ])("fails with 'session changed' when %s", async (_name, meanwhile) => {
    const h = useHost();
    h.hold(tokensFor("u1", "7", "r1"));
    const guard = await readHostSession(true);
    meanwhile(h);
    await new Promise((r) => setTimeout(r, 5));
    await expect(writeHostSession(tokensFor("u1", "7", "r2"), guard)).rejects.toThrow("session changed");
  });
});
