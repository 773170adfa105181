import { describe, expect, it } from "vitest";
import {
  ACCOUNT_CURRENCIES,
  byCurrencyOrder,
  currentStep,
  entryProblem,
  lineMax,
  lineX,
  lineY,
  monthToDate,
  pieSlices,
  receiptAmount,
  totalsByCurrency,
} from "./rules";

describe("entry checks", () => {
  it.each([
    ["no fee item", { feeItemId: "", amount: "1" }, true, "a", "selectFeeType"],
    ["a blank amount", { feeItemId: "1", amount: " " }, true, "a", "amountRequired"],
    ["a negative amount", { feeItemId: "1", amount: "-1" }, true, "a", "amountPositive"],
    ["no account on the journal", { feeItemId: "1", amount: "5" }, true, undefined, "selectAccount"],
    ["an amount of 0", { feeItemId: "1", amount: "0" }, true, "a", undefined],
    ["no account on the expense page", { feeItemId: "1", amount: "3" }, false, undefined, undefined],
  ])("%s gives %s", (_case, entry, needsAccount, account, expected) => {
    expect(entryProblem(entry, needsAccount, account)).toBe(expected);
  });
});

describe("sums", () => {
  it.each([
    ["no records give no lines", [], []],
    [
      "never adds two currencies, in the order of the currency list",
      [
        { currency: "EUR", balance: "x" },
        { currency: "USD", balance: "1,000.10" },
        { currency: "CNY", balance: 5 },
        { currency: "USD", balance: 0.2 },
        { balance: "2.5" },
      ],
      [
        { currency: "CNY", amount: 750n },
        { currency: "USD", amount: 100030n },
        { currency: "EUR", amount: 0n },
      ],
    ],
    [
      "reads grouped texts and counts the unreadable as 0",
      [
        { currency: "CNY", balance: "1,234.50" },
        { currency: "CNY", balance: 10 },
        { currency: "CNY", balance: null },
        { currency: "CNY", balance: Number.NaN },
      ],
      [{ currency: "CNY", amount: 124450n }],
    ],
    [
      "adds exactly and keeps the sign",
      [
        { currency: "CNY", balance: 0.1 },
        { currency: "CNY", balance: 0.2 },
        { currency: "JPY", balance: "-1,500" },
      ],
      [
        { currency: "CNY", amount: 30n },
        { currency: "JPY", amount: -150000n },
      ],
    ],
  ])("%s", (_case, records, lines) => {
    expect(totalsByCurrency(records as { currency?: string; balance?: unknown }[], (r) => r.balance)).toEqual(lines);
  });

  it("orders currencies as the list does, unknown codes last", () => {
    expect(["XYZ", "HKD", "USD", "CNY", "JPY"].sort(byCurrencyOrder)).toEqual(["CNY", "USD", "JPY", "HKD", "XYZ"]);
    expect(ACCOUNT_CURRENCIES.slice(0, 6)).toEqual(["CNY", "USD", "EUR", "GBP", "JPY", "HKD"]);
  });
});

describe("chart geometry", () => {
  it.each([
    ["first of 12 buckets", lineX(0, 12), 48],
    ["last of 12 buckets", lineX(11, 12), 616],
    ["a lone bucket in the centre", lineX(0, 1), 332],
    ["the scale is at least 1", lineMax([0], [0]), 1],
    ["half the maximum", lineY(50, 100), 124],
    ["zero on the axis", lineY(0, 100), 224],
  ])("%s", (_case, value, expected) => {
    expect(value).toBe(expected);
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

  it.each([
    ["0", 0],
    ["12.5", 12.5],
    ["-1", undefined],
    ["", undefined],
    ["abc", undefined],
  ])("the receipt amount %j reads as %s", (text, amount) => {
    expect(receiptAmount(text)).toBe(amount);
  });
});
