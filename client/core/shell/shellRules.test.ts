import { readFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";
import { breadcrumbs, itemMatches, matchLocation, tabTitle } from "./matching";
import { menuPlacement } from "./menuPosition";
import { NAV_GROUPS } from "./navigation";
import { MAX_TABS, closeTab, openTab, updateTabPath, type TabState } from "./tabs";

const empty: TabState = { tabs: [], activeId: undefined };

function openMany(count: number): TabState {
  let s = empty;
  for (let i = 0; i < count; i++) s = openTab(s, `/p${i}`, `P${i}`, 1000 + i, `t${i}`);
  return s;
}

describe("tab operations", () => {
  it("activates the existing tab for the same path with a trailing slash, keeping the query apart", () => {
    let s = openTab(empty, "/", "总览", 1, "home");
    s = openTab(s, "/funds/journal", "资金流水", 2, "j");
    s = openTab(s, "/", "总览", 3, "x");
    s = openTab(s, "/funds/journal/", "资金流水", 4, "y");
    expect(s.tabs.map((t) => [t.id, t.lastActiveAt])).toEqual([
      ["home", 3],
      ["j", 4],
    ]);
    expect(s.activeId).toBe("j");
    s = openTab(s, "/funds/journal?tab=x", "资金流水", 5, "q");
    expect(s.tabs.map((t) => t.id)).toEqual(["home", "j", "q"]);
  });

  it("with 12 open, a 13th removes the least recently used tab that is not the active one", () => {
    let s = openMany(MAX_TABS);
    // t0 is the oldest but active; t1 is the next oldest
    s = { ...s, tabs: s.tabs.map((t) => (t.id === "t0" ? { ...t, lastActiveAt: 1 } : t)), activeId: "t0" };
    s = openTab(s, "/new", "New", 5000, "n");
    expect(s.tabs).toHaveLength(MAX_TABS);
    expect(s.tabs.map((t) => t.id)).not.toContain("t1");
    expect(s.tabs.map((t) => t.id)).toContain("t0");
    expect(s.activeId).toBe("n");
  });

  it.each([
    ["the active middle tab activates its right neighbour", "t1", "t1", ["t0", "t2"], "t2"],
    ["the active last tab activates its left neighbour", "t2", "t2", ["t0", "t1"], "t1"],
    ["an inactive tab keeps the active one", "t2", "t0", ["t1", "t2"], "t2"],
  ])("closing %s", (_name, active, closed, left, nowActive) => {
    const s = closeTab({ ...openMany(3), activeId: active }, closed);
    expect([s.tabs.map((t) => t.id), s.activeId]).toEqual([left, nowActive]);
  });

  it("closing the only tab leaves no tab and nothing active", () => {
    expect(closeTab(openMany(1), "t0")).toEqual({ tabs: [], activeId: undefined });
  });

  it("updating a path never merges tabs", () => {
    const s = updateTabPath(openMany(2), "t1", "/p0", "P0", 9);
    expect(s.tabs.map((t) => [t.id, t.path, t.lastActiveAt])).toEqual([
      ["t0", "/p0", 1000],
      ["t1", "/p0", 9],
    ]);
  });
});

const zh = JSON.parse(
  readFileSync(path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../locales/zh-CN/nav.json"), "utf8"),
) as Record<string, Record<string, string>>;
const label = (key: string) => {
  const [a, b] = key.split(".");
  return zh[a]?.[b] ?? key;
};

describe("navigation matching", () => {
  it.each([
    ["/funds/journal", "", "/funds/journal", true],
    ["/funds/journal", "?tab=all", "/funds/journal", true],
    ["/funds/journal", "?tab=open", "/funds/journal", false],
    ["/funds/journal/", "", "/funds/journal", true],
    ["/funds/journal", "?kind=in", "/funds/journal?kind=in", true],
    ["/funds/journal", "?kind=out", "/funds/journal?kind=in", false],
  ])("%s%s against %s", (pathname, search, itemPath, expected) => {
    expect(itemMatches(pathname, search, itemPath)).toBe(expected);
  });

  it("prefers an exact item over a prefix and never treats / as a prefix", () => {
    expect(matchLocation("/accounting/vouchers/create")?.item.path).toBe("/accounting/vouchers/create");
    expect(matchLocation("/accounting/vouchers/42/edit")).toMatchObject({
      kind: "prefix",
      item: { path: "/accounting/vouchers" },
      rest: ["42", "edit"],
    });
    expect(matchLocation("/nowhere/else")).toBeUndefined();
  });

  it("gives titles and breadcrumbs", () => {
    expect(tabTitle("/funds/journal?tab=all", label)).toBe("资金流水");
    expect(tabTitle("/accounting/vouchers/42/edit", label)).toBe("凭证列表 · edit");
    expect(tabTitle("/accounting/vouchers/", label)).toBe("凭证列表");
    expect(tabTitle("/some/odd-page", label)).toBe("odd-page");
    expect(tabTitle("/personal-settings", label, { "/personal-settings": "个人设置" })).toBe("个人设置");

    expect(breadcrumbs("/funds/journal", label)).toEqual([
      { label: "资金", to: "/funds/journal" },
      { label: "资金流水" },
    ]);
    expect(breadcrumbs("/", label)).toEqual([{ label: "仪表盘", to: "/" }, { label: "总览" }]);
    expect(breadcrumbs("/accounting/vouchers/42/edit", label)).toEqual([
      { label: "会计凭证", to: "/accounting/vouchers" },
      { label: "凭证列表 · 42" },
    ]);
    expect(breadcrumbs("/some/odd-page", label)).toEqual([{ label: "仪表盘" }]);
  });

  it("lists 57 routes in eleven groups, each path once", () => {
    const paths = NAV_GROUPS.flatMap((g) => g.items.map((i) => i.path));
    expect(NAV_GROUPS).toHaveLength(11);
    expect(new Set(paths).size).toBe(paths.length);
    expect(paths).toHaveLength(57);
    for (const key of NAV_GROUPS.flatMap((g) => [g.labelKey, ...g.items.map((i) => i.labelKey)])) {
      expect(label(key), key).not.toBe(key);
    }
  });
});

describe("rail menu placement", () => {
  it.each([
    [{ top: 100, bottom: 150 }, 800, { top: 100 }],
    [{ top: 2, bottom: 40 }, 800, { top: 8 }],
    [{ top: 600, bottom: 650 }, 800, { bottom: 150 }],
    [{ top: 790, bottom: 830 }, 800, { bottom: 8 }],
  ])("a button at %j in a window %i high", (button, height, anchor) => {
    expect(menuPlacement(button, height)).toEqual({
      left: 78,
      width: 208,
      maxHeight: Math.floor(height * 0.7),
      ...anchor,
    });
  });
});
