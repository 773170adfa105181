import { describe, expect, it } from "vitest";
import {
  absMoney,
  centsNumber,
  centsText,
  compareMoney,
  formatDecimalValue,
  formatMoneyValue,
  parseMoney,
  subtractMoney,
  sumMoney,
  toCents,
} from "./money";

describe("parseMoney reads amounts exactly into cents", () => {
  it.each<[unknown, bigint | undefined]>([
    ["1.005", 101n],
    [1.005, 101n],
    ["-1.005", -101n],
    ["2.675", 268n],
    ["1,234.50", 123450n],
    [" 1,234,567.89 ", 123456789n],
    ["(1,234.50)", -123450n],
    ["-0.5", -50n],
    ["+3", 300n],
    [".5", 50n],
    ["5.", 500n],
    ["0.004", 0n],
    ["-0.005", -1n],
    ["123456789012345", 12345678901234500n],
    ["1234567890123.45", 123456789012345n],
    [9999999999999.99, 999999999999999n],
    ["999999999999999.99", 99999999999999999n],
    ["1e3", 100000n],
    [1e21, 100000000000000000000000n],
    [0.1, 10n],
    ["", undefined],
    ["  ", undefined],
    ["abc", undefined],
    ["1.2.3", undefined],
    ["(12", undefined],
    ["()", undefined],
    ["0x10", undefined],
    ["1e999", undefined],
    [Number.NaN, undefined],
    [Number.POSITIVE_INFINITY, undefined],
    [null, undefined],
    [undefined, undefined],
    [true, undefined],
  ])("%j is %s cents", (input, cents) => {
    expect(parseMoney(input)).toBe(cents);
  });
});

describe("sums, differences and comparisons are exact", () => {
  it.each<[string, unknown[], bigint]>([
    ["0.1 + 0.2", [0.1, 0.2], 30n],
    ["texts 0.1 + 0.2", ["0.1", "0.2"], 30n],
    ["thousands separators count", ["1,234.50", "765.50"], 200000n],
    ["negatives", [-100.25, "(50.25)", 150.5], 0n],
    ["unreadable counts 0", ["abc", undefined, "", 7], 700n],
    ["each typed amount rounds to cents, as the server stores it", ["1.005", "1.005"], 202n],
    ["fifteen-digit amounts", ["9999999999999.99", "0.01"], 1000000000000000n],
    ["cents pass through", [12n, "0.88"], 100n],
    ["many small amounts", Array.from({ length: 1000 }, () => 0.01), 1000n],
  ])("%s", (_name, values, cents) => {
    expect(sumMoney(values)).toBe(cents);
  });

  it("subtracts, compares and takes the absolute value", () => {
    expect(subtractMoney(toCents("100"), toCents("115.5"))).toBe(-1550n);
    expect(absMoney(-1550n)).toBe(1550n);
    expect([compareMoney(1n, 2n), compareMoney(2n, 2n), compareMoney(3n, 2n)]).toEqual([-1, 0, 1]);
    expect(compareMoney(sumMoney([0.1, 0.2]), toCents(0.3))).toBe(0);
  });
});

describe("cents back to texts and numbers", () => {
  it.each<[bigint, string, number]>([
    [4000n, "40", 40],
    [1550n, "15.5", 15.5],
    [1n, "0.01", 0.01],
    [-1n, "-0.01", -0.01],
    [0n, "0", 0],
    [-123450n, "-1234.5", -1234.5],
    [999999999999999n, "9999999999999.99", 9999999999999.99],
  ])("%s cents is %s", (cents, text, n) => {
    expect(centsText(cents)).toBe(text);
    expect(centsNumber(cents)).toBe(n);
  });
});

describe("formatting", () => {
  it.each<[unknown, string | undefined, string]>([
    [1.005, undefined, "1.01"],
    ["1.005", "CNY", "¥1.01"],
    [0.1 + 0.2, undefined, "0.30"],
    [30n, "CNY", "¥0.30"],
    [-1550n, undefined, "(15.50)"],
    ["1,234.50", "USD", "$1,234.50"],
    ["123456789012345.675", "CNY", "¥123,456,789,012,345.68"],
    [-0.001, "CNY", "(¥0.00)"],
    ["0.495", "JPY", "¥0"],
    [1000.5, "JPY", "¥1,001"],
    [5, "HKD", "HKD 5.00"],
    ["abc", "USD", "—"],
  ])("%s in %s is %s", (value, currency, text) => {
    expect(formatMoneyValue(value, currency)).toBe(text);
  });

  it("writes numbers with any decimals exactly", () => {
    expect(formatDecimalValue(-1234.567, 2)).toBe("-1,234.57");
    expect(formatDecimalValue("123456789012345.5", 0)).toBe("123,456,789,012,346");
    expect(formatDecimalValue(1234567, 4)).toBe("1,234,567.0000");
  });
});
