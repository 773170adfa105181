import { describe, expect, it } from "vitest";
import { formatDate, formatDateTime, formatMoney, formatNumber, parseAmount } from "./format";

describe("parseAmount", () => {
  it.each<[unknown, number | undefined]>([
    [12.5, 12.5],
    [-3, -3],
    [Number.NaN, undefined],
    [Number.POSITIVE_INFINITY, undefined],
    ["1,234.50", 1234.5],
    [" 42 ", 42],
    ["(1,234.50)", -1234.5],
    ["(12.50)", -12.5],
    ["-0.5", -0.5],
    ["", undefined],
    ["   ", undefined],
    ["abc", undefined],
    ["(12", undefined],
    ["12)", undefined],
    ["()", undefined],
    ["1e400", undefined],
    [null, undefined],
    [undefined, undefined],
    [true, undefined],
    [{}, undefined],
  ])("%j reads as %j", (input, expected) => {
    expect(parseAmount(input)).toBe(expected);
  });
});

describe("formatMoney", () => {
  it.each<[unknown, string | undefined, string]>([
    [1000, "JPY", "¥1,000"],
    [1000.5, "JPY", "¥1,001"],
    [5, "HKD", "HKD 5.00"],
    [5, undefined, "5.00"],
    [-0.001, "CNY", "(¥0.00)"],
    ["", "USD", "—"],
    [null, "USD", "—"],
    [-1234.5, "USD", "($1,234.50)"],
    [1234567.891, "EUR", "€1,234,567.89"],
    [1.005, "GBP", "£1.01"],
    [-2.675, "CAD", "(CA$2.68)"],
    [999.995, "AUD", "A$1,000.00"],
    ["(1,234.50)", "MXN", "(MX$1,234.50)"],
    [0, "CNY", "¥0.00"],
    ["12", "", "12.00"],
  ])("%j in %s is %s", (value, currency, expected) => {
    expect(formatMoney(value, currency)).toBe(expected);
  });
});

describe("formatNumber", () => {
  it.each<[unknown, number | undefined, string]>([
    [-1234.567, 2, "-1,234.57"],
    [3, undefined, "3"],
    [2.5, 0, "3"],
    [-2.5, 0, "-3"],
    [1234567, 0, "1,234,567"],
    [0.1, 3, "0.100"],
    ["x", 2, "—"],
  ])("%j with %s decimals is %s", (value, decimals, expected) => {
    expect(formatNumber(value, decimals)).toBe(expected);
  });
});

describe("formatDate and formatDateTime (Asia/Shanghai, UTC+8)", () => {
  it("runs in the zone the cases assume", () => {
    expect(new Date(0).getTimezoneOffset()).toBe(-480);
  });

  it.each<[unknown, string, string]>([
    ["2024-01-05", "2024-01-05", "2024-01-05 08:00:00"],
    ["2024-01-05T20:30:00Z", "2024-01-06", "2024-01-06 04:30:00"],
    ["2024-01-05T23:30:05", "2024-01-05", "2024-01-05 23:30:05"],
    ["2024-01-05 09:07:03", "2024-01-05", "2024-01-05 09:07:03"],
    ["  2024-03-01T00:00:00+08:00 ", "2024-03-01", "2024-03-01 00:00:00"],
    [Date.UTC(2023, 11, 31, 16, 0, 0), "2024-01-01", "2024-01-01 00:00:00"],
    [new Date(Date.UTC(2024, 1, 29, 3, 4, 5)), "2024-02-29", "2024-02-29 11:04:05"],
  ])("%j", (value, date, dateTime) => {
    expect(formatDate(value)).toBe(date);
    expect(formatDateTime(value)).toBe(dateTime);
  });

  it.each<unknown>([
    "",
    "   ",
    "not a date",
    "2024/01/05",
    "2024-13-45",
    null,
    undefined,
    Number.NaN,
    new Date("x"),
    {},
  ])("%j gives —", (value) => {
    expect(formatDate(value)).toBe("—");
    expect(formatDateTime(value)).toBe("—");
  });
});
