import { describe, expect, it } from "vitest";
import { FinanceApiError } from "./errors";
import { failureText } from "../actions/actions";
import { detailFrom, rowsOf, omitEmpty, pageFrom, queryOf } from "./lists";

describe("list requests leave out what the user left empty", () => {
  it("drops undefined, null and blank texts and keeps 0, false and arrays", () => {
    const values = { a: undefined, b: null, c: "  ", d: 0, e: false, f: ["x"], g: " x " };
    expect(omitEmpty(values)).toEqual({ d: 0, e: false, f: ["x"], g: " x " });
    expect(queryOf(values)).toEqual({ d: 0, e: false, f: "x", g: " x " });
  });
});

describe("pageFrom reads every list answer shape", () => {
  it.each<[string, unknown, { rows: unknown[]; total: number }]>([
    ["a bare array counts its length", [{ id: 1 }, { id: 2 }], { rows: [{ id: 1 }, { id: 2 }], total: 2 }],
    ["rows and total", { rows: [{ id: 1 }], total: 31 }, { rows: [{ id: 1 }], total: 31 }],
    ["records (funds)", { records: [{ id: 1 }], total: 5 }, { rows: [{ id: 1 }], total: 5 }],
    ["data without total", { data: [{ id: 1 }] }, { rows: [{ id: 1 }], total: 1 }],
    ["a numeric text total", { rows: [], total: "12" }, { rows: [], total: 12 }],
    ["a nonsense total", { rows: [{ id: 1 }], total: "many" }, { rows: [{ id: 1 }], total: 1 }],
    ["nothing", undefined, { rows: [], total: 0 }],
    ["rows that are no list", { rows: "x", total: 3 }, { rows: [], total: 3 }],
  ])("%s", (_name, answer, page) => {
    expect(pageFrom(answer)).toEqual(page);
  });

  it("takes a detail from its data object, else the answer itself", () => {
    expect(detailFrom({ data: { id: 1 } })).toEqual({ id: 1 });
    expect(detailFrom({ id: 2, data: [1] })).toEqual({ id: 2, data: [1] });
    expect(detailFrom(null)).toEqual({});
  });

  it("reads each row of a list into a record, a row that is no object as empty fields", () => {
    const to = (w: Record<string, unknown>) => ({ id: String(w.id ?? "") });
    expect(rowsOf({ records: [{ id: 7 }, null, "x", [1]] }, to)).toEqual([
      { id: "7" },
      { id: "" },
      { id: "" },
      { id: "" },
    ]);
    expect(rowsOf(undefined, to)).toEqual([]);
  });
});

describe("failureText", () => {
  it.each<[string, unknown, string | undefined, string]>([
    ["the server's message wins", new FinanceApiError("期间已结账", 400), "保存失败", "期间已结账"],
    ["another failure takes the fallback", new TypeError("Failed to fetch"), "保存失败", "保存失败"],
    ["without a fallback, the error's own text", new TypeError("Failed to fetch"), undefined, "Failed to fetch"],
    ["a thrown text", "boom", undefined, "boom"],
  ])("%s", (_name, err, fallback, text) => {
    expect(failureText(err, fallback)).toBe(text);
  });
});
