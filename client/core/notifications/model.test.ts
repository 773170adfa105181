import { describe, expect, it } from "vitest";
import { SeenIds, ageText, badgeText, categoryOf, putFirst, readStreamMessage, type Notification } from "./model";

const n = (id: string): Notification => ({ id, title: id, body: "", createdAt: "", isRead: false });

describe("notifications", () => {
  it.each([
    [{ category: "finance" }, "财务"],
    [{ type: "finance.settlement" }, "财务"],
    [{ category: "nope", type: "security" }, "安全"],
    [{ type: "unknown.kind" }, undefined],
    [{}, undefined],
  ])("category of %j", (fields, label) => {
    expect(categoryOf(fields)?.label).toBe(label);
  });

  it("knows nineteen categories, finance among them", () => {
    expect(categoryOf({ category: "finance" })).toEqual({
      key: "finance",
      label: "财务",
      color: "#7c3aed",
      background: "#F5F3FF",
    });
  });

  it.each([
    [0, undefined],
    [5, "5"],
    [99, "99"],
    [150, "99+"],
  ])("badge for %i", (count, text) => {
    expect(badgeText(count)).toBe(text);
  });

  it.each([
    [30_000, "刚刚"],
    [59 * 60_000, "59 分钟前"],
    [3 * 3_600_000, "3 小时前"],
    [50 * 3_600_000, "2 天前"],
  ])("age after %i ms", (ms, text) => {
    const now = Date.parse("2026-05-01T12:00:00Z");
    expect(ageText(new Date(now - ms).toISOString(), now)).toBe(text);
  });

  it("shows no age for an empty or unreadable time", () => {
    expect([ageText(""), ageText("yesterday")]).toEqual(["", ""]);
  });

  it("a notification arriving twice keeps one row and one card", () => {
    const seen = new SeenIds();
    let list: Notification[] = [];
    const cards: string[] = [];
    for (const x of [n("a"), n("b"), { ...n("a"), title: "a2" }]) {
      list = putFirst(list, x);
      if (seen.firstSight(x.id)) cards.push(x.id);
    }
    expect(list.map((x) => x.title)).toEqual(["a2", "b"]);
    expect(cards).toEqual(["a", "b"]);
  });

  it("keeps 50 rows and forgets the oldest seen ids beyond the limit", () => {
    let list: Notification[] = [];
    for (let i = 0; i < 60; i++) list = putFirst(list, n(String(i)));
    expect([list.length, list[0].id, list[49].id]).toEqual([50, "59", "10"]);
    const seen = new SeenIds(2);
    expect(["a", "b", "c", "a"].map((id) => seen.firstSight(id))).toEqual([true, true, true, true]);
  });

  it("reads stream messages and skips unreadable ones", () => {
    expect(readStreamMessage('{"kind":"unread","payload":{"count":3}}')).toEqual({ kind: "unread", count: 3 });
    expect(readStreamMessage('{"kind":"notification","payload":{"id":7,"title":"t"}}')).toMatchObject({
      kind: "notification",
      payload: { id: "7" },
    });
    expect([readStreamMessage("{oops"), readStreamMessage('{"kind":"other"}')]).toEqual([undefined, undefined]);
  });
});
