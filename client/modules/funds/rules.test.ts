import { describe, expect, it } from "vitest";
import {
  currentStep,
  entryProblem,
  lineMax,
  lineX,
  lineY,
  linesTotal,
  monthToDate,
  pieSlices,
  receiptAmount,
  sumLenient,
} from "./rules";

describe("entry checks", () => {
  it.each([
    [{ projectid: "", amount: "1" }, "a", "selectFeeType"],
    [{ projectid: "1", amount: " " }, "a", "amountRequired"],
    [{ projectid: "1", amount: "-1" }, "a", "amountPositive"],
    [{ projectid: "1", amount: "5" }, undefined, "selectAccount"],
    [{ projectid: "1", amount: "0" }, "a", undefined],
  ])("%j on account %s gives %s", (entry, account, expected) => {
    expect(entryProblem(entry, true, account)).toBe(expected);
  });
  it("does not ask for an account on the expense page", () => {
    expect(entryProblem({ projectid: "1", amount: "3" }, false, undefined)).toBeUndefined();
  });
});

describe("lenient sums", () => {
  it("reads grouped texts and counts the unreadable as 0", () => {
    expect(sumLenient(["1,234.50", 10, "x", null, Number.NaN])).toBe(1244.5);
  });
});

describe("chart geometry", () => {
  it("places buckets and values on the fixed drawing", () => {
    expect(lineX(0, 12)).toBe(48);
    expect(lineX(11, 12)).toBe(616);
    expect(lineX(0, 1)).toBe(332);
    expect(lineMax([0], [0])).toBe(1);
    expect(lineY(50, 100)).toBe(124);
    expect(lineY(0, 100)).toBe(224);
  });
  it("shares the ring out clockwise and refuses an empty total", () => {
    const s = pieSlices([1, 3]);
    expect(s.map((x) => [x.start, x.end])).toEqual([
      [0, 0.25],
      [0.25, 1],
    ]);
    expect(s[1].color).toBe("#0EA5E9");
    expect(pieSlices([0, 0])).toEqual([]);
  });
});

describe("progress steps and forms", () => {
  it.each([
    [undefined, 1],
    [0, 1],
    [1, 2],
    [2, 4],
    [3, 5],
  ])("state %s has current step %i", (s, step) => {
    expect(currentStep(s)).toBe(step);
  });
  it("defaults the expense range to the month so far", () => {
    expect(monthToDate(new Date(2025, 2, 9))).toEqual({ from: "2025-03-01", to: "2025-03-09" });
  });
  it("reads receipt amounts", () => {
    expect(receiptAmount("0")).toBe(0);
    expect(receiptAmount("-1")).toBeUndefined();
    expect(receiptAmount("")).toBeUndefined();
    expect(receiptAmount("abc")).toBeUndefined();
  });
  it("totals batch payment lines", () => {
    expect(linesTotal([{ payprice: "10.50" }, { payprice: 2 }, { payprice: "x" }])).toBe(12.5);
  });
});
