import { describe, expect, it } from "vitest";
import {
  buildSubjectTree,
  dropVerdict,
  movedRecord,
  newSubjectForm,
  pageOf,
  parentCodes,
  periodProblem,
  periodStatusView,
  subjectBody,
  subjectFormOf,
  subjectProblem,
  validYear,
  visibleRows,
  type Subject,
} from "./rules";

const s = (code: string, parentCode = "0", extra: Partial<Subject> = {}): Subject => ({
  subjectId: Number(code),
  subjectCode: code,
  subjectName: `S${code}`,
  subjectLevel: parentCode === "0" ? 1 : 2,
  parentCode,
  subjectType: 1,
  direction: 1,
  ...extra,
});

const codes = (rows: { code: string; depth: number }[]) => rows.map((r) => `${"-".repeat(r.depth)}${r.code}`);

describe("subject tree", () => {
  const list = [s("1002"), s("100201", "1002"), s("1001"), s("100202", "1002"), s("2001", "0", { subjectType: 2 })];

  it("hangs children under their parent code in code order and collapses by code", () => {
    const roots = buildSubjectTree(list);
    const all = parentCodes(roots);
    expect([...all]).toEqual(["1002"]);
    expect(codes(visibleRows(roots, all))).toEqual(["1001", "1002", "-100201", "-100202", "2001"]);
    expect(codes(visibleRows(roots, new Set()))).toEqual(["1001", "1002", "2001"]);
  });

  it("shows a subject whose parent is not listed as a root, and survives a cycle of parent codes", () => {
    expect(codes(visibleRows(buildSubjectTree([s("100201", "1002")]), new Set()))).toEqual(["100201"]);
    const cyc = buildSubjectTree([s("1001", "1002"), s("1002", "1001"), s("1003")]);
    expect(codes(visibleRows(cyc, parentCodes(cyc))).sort()).toContain("1003");
    expect(visibleRows(cyc, parentCodes(cyc)).length).toBeGreaterThanOrEqual(3);
  });

  it("a later duplicate code replaces an earlier one", () => {
    const roots = buildSubjectTree([s("1001", "0", { subjectName: "old" }), s("1001", "0", { subjectName: "new" })]);
    expect(roots.map((r) => r.subject.subjectName)).toEqual(["new"]);
  });

  it.each([
    ["1002", "100201", "descendant"],
    ["100201", "1002", "sameParent"],
    ["1001", "2001", "typeMismatch"],
    ["1001", "1001", "self"],
    ["100201", "1001", "ok"],
  ] as const)("dropping %s onto %s is %s", (dragged, target, verdict) => {
    expect(dropVerdict(buildSubjectTree(list), dragged, target)).toBe(verdict);
  });

  it.each<[string, Partial<Subject>, number]>([
    ["one level deeper", {}, 2],
    ["at most 5", { subjectLevel: 5 }, 5],
    ["a target without a level counts 1", { subjectLevel: undefined }, 2],
  ])("a move sends the target's code and a level %s", (_name, target, level) => {
    expect(movedRecord(s("100201", "1002"), s("1001", "0", target))).toMatchObject({
      parentCode: "1001",
      subjectLevel: level,
    });
  });
});

describe("subject dialog", () => {
  it("proposes the tab's type at the top, and the row's code and level + 1 (at most 5) for a child", () => {
    expect(newSubjectForm(3)).toMatchObject({ parentCode: "0", subjectLevel: 1, subjectType: 3, isLeaf: 1, status: 1 });
    expect(newSubjectForm(1, s("1002"))).toMatchObject({ parentCode: "1002", subjectLevel: 2 });
    expect(newSubjectForm(1, s("1002", "0", { subjectLevel: 5 })).subjectLevel).toBe(5);
  });

  const named = { ...newSubjectForm(1), subjectName: "a", direction: 1 };
  it.each<[string, Partial<typeof named>, string | undefined]>([
    ["a blank name", { subjectName: "  ", subjectLevel: undefined }, "nameRequired"],
    ["no level", { subjectLevel: undefined, subjectType: undefined }, "levelRequired"],
    ["no type", { subjectType: undefined, direction: undefined }, "typeRequired"],
    ["no direction", { direction: undefined }, "directionRequired"],
    ["all there", {}, undefined],
  ])("checks name, level, type, direction in that order: %s", (_name, change, problem) => {
    expect(subjectProblem({ ...named, ...change })).toBe(problem);
  });

  it("sends a trimmed name, leaves an empty code and a missing id out", () => {
    const body = subjectBody({ ...newSubjectForm(1), subjectName: " 银行 ", direction: 1 });
    expect(body).toEqual({
      subjectName: "银行",
      subjectLevel: 1,
      parentCode: "0",
      subjectType: 1,
      direction: 1,
      isLeaf: 1,
      status: 1,
    });
    const edit = subjectBody(subjectFormOf({ ...s("100201", "1002"), parentCode: null }));
    expect(edit).toMatchObject({ subjectId: 100201, subjectCode: "100201", parentCode: "0" });
  });
});

describe("periods and lists", () => {
  it.each([
    [1, "statusOpen", "close"],
    [2, "statusClosing", "none"],
    [3, "statusClosed", "reopen"],
    [5, "statusOpen", "none"],
    [undefined, "statusOpen", "none"],
  ])("status %s shows %s with action %s", (status, key, action) => {
    expect(periodStatusView(status)).toMatchObject({ key, action });
  });

  it.each([
    ["1999", undefined],
    ["2101", undefined],
    ["2024.5", undefined],
    ["", undefined],
    ["abc", undefined],
    ["2000", 2000],
    ["2100", 2100],
    [" 2024 ", 2024],
  ])("year %j reads as %s", (text, year) => {
    expect(validYear(text)).toBe(year);
  });

  const period = { periodCode: "202401", periodName: "一月", startDate: "2024-01-01", endDate: "2024-01-31" };
  it.each<[string, Partial<typeof period>, string | undefined]>([
    ["a blank code", { periodCode: " ", periodName: "" }, "codeRequired"],
    ["no name", { periodName: "", startDate: "" }, "nameRequired"],
    ["no start", { startDate: "", endDate: "" }, "startRequired"],
    ["no end", { endDate: "" }, "endRequired"],
    ["all there", {}, undefined],
  ])("checks code, name, start, end in that order: %s", (_name, change, problem) => {
    expect(periodProblem({ ...period, ...change })).toBe(problem);
  });

  it("pages a loaded list by 10: 23 rows give 10, 10 and 3", () => {
    const rows = Array.from({ length: 23 }, (_, i) => i);
    expect([1, 2, 3].map((p) => pageOf(rows, p, 10).length)).toEqual([10, 10, 3]);
  });
});
