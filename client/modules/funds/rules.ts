/** Pure rules of the funds pages: entry checks, sums per currency, chart geometry, progress steps. */
import { sumMoney, type Cents } from "../../core/money/money";
import { PIE_COLORS } from "../../core/theme/fixedColors";

/** The first failed check of a new entry, as a text key, or undefined when it may be saved. */
export function entryProblem(
  entry: { feeItemId?: string; amount: string },
  needsAccount: boolean,
  account: string | undefined,
): "selectFeeType" | "amountRequired" | "amountPositive" | "selectAccount" | undefined {
  if (!entry.feeItemId) return "selectFeeType";
  if (entry.amount.trim() === "") return "amountRequired";
  const n = Number.parseFloat(entry.amount);
  if (Number.isFinite(n) && n < 0) return "amountPositive";
  if (needsAccount && !account) return "selectAccount";
  return undefined;
}

/**
 * A number read leniently for drawing (chart scales and slices): finite numbers
 * as they are, texts without commas, anything else 0. Amounts are added through
 * core/money, never through this.
 */
export function lenient(value: unknown): number {
  if (typeof value === "number") return Number.isFinite(value) ? value : 0;
  if (typeof value === "string") {
    const n = Number(value.replace(/,/g, ""));
    return Number.isFinite(n) ? n : 0;
  }
  return 0;
}

/** "+" for income, "-" for expense, nothing otherwise. */
export function signOf(direction: string): string {
  if (direction === "in") return "+";
  if (direction === "out") return "-";
  return "";
}

export interface LinePoint {
  x: number;
  y: number;
}

export const LINE = { width: 640, height: 260, left: 48, right: 616, top: 24, bottom: 224 } as const;

/** The scale maximum: the largest value of both series, at least 1. */
export function lineMax(income: number[], expense: number[]): number {
  return Math.max(1, ...income, ...expense);
}

export function lineX(i: number, n: number): number {
  if (n <= 1) return (LINE.left + LINE.right) / 2;
  return LINE.left + ((LINE.right - LINE.left) * i) / (n - 1);
}

export function lineY(v: number, max: number): number {
  return LINE.bottom - ((LINE.bottom - LINE.top) * v) / max;
}

export const PIE = { size: 220, cx: 110, cy: 110, outer: 80, inner: 40 } as const;

/** The SVG path of a ring slice from `start` to `end` (fractions of a turn, clockwise from 12 o'clock). */
export function ringSlice(start: number, end: number): string {
  const { cx, cy, outer, inner } = PIE;
  // A whole ring cannot be one arc: draw it as two halves.
  if (end - start >= 0.999999) return ringSlice(start, start + 0.5) + " " + ringSlice(start + 0.5, end);
  const point = (r: number, f: number) => {
    const a = 2 * Math.PI * f;
    return `${(cx + r * Math.sin(a)).toFixed(3)} ${(cy - r * Math.cos(a)).toFixed(3)}`;
  };
  const large = end - start > 0.5 ? 1 : 0;
  return [
    `M ${point(outer, start)}`,
    `A ${outer} ${outer} 0 ${large} 1 ${point(outer, end)}`,
    `L ${point(inner, end)}`,
    `A ${inner} ${inner} 0 ${large} 0 ${point(inner, start)}`,
    "Z",
  ].join(" ");
}

/** Slices with their start and end as fractions of the total; none when the total is 0 or less. */
export function pieSlices(values: number[]): { start: number; end: number; color: string }[] {
  const total = values.reduce((s, v) => s + v, 0);
  if (!(total > 0)) return [];
  let at = 0;
  return values.map((v, i) => {
    const start = at;
    at += v / total;
    return { start, end: at, color: PIE_COLORS[i % PIE_COLORS.length] };
  });
}

/** The current step (1..4) of the progress strip for a payment request state. */
export function currentStep(status: number | undefined | null): number {
  if (status === undefined || status === null || !Number.isFinite(status)) return 1;
  return status <= 1 ? status + 1 : status + 2;
}

/** The first day of the current month and today, local, as YYYY-MM-DD. */
export function monthToDate(now: Date = new Date()): { from: string; to: string } {
  const y = now.getFullYear();
  const m = String(now.getMonth() + 1).padStart(2, "0");
  const d = String(now.getDate()).padStart(2, "0");
  return { from: `${y}-${m}-01`, to: `${y}-${m}-${d}` };
}

/** A receipt amount as typed: a number of 0 or more, else undefined. */
export function receiptAmount(text: string): number | undefined {
  if (text.trim() === "") return undefined;
  const n = Number(text);
  return Number.isFinite(n) && n >= 0 ? n : undefined;
}

export const RECEIPT_SOURCES = [
  ["amazon-settlement", "amazonSettlement"],
  ["collection-platform", "collectionPlatform"],
  ["multi-channel", "multiChannel"],
  ["other", "other"],
] as const;

/**
 * The currencies an account may hold, in the order every list of several
 * currencies follows (the server orders its answers the same way).
 */
export const ACCOUNT_CURRENCIES: readonly string[] = [
  "CNY",
  "USD",
  "EUR",
  "GBP",
  "JPY",
  "HKD",
  "CAD",
  "AUD",
  "MXN",
  "BRL",
  "SGD",
  "AED",
  "SAR",
  "INR",
  "SEK",
  "PLN",
  "TRY",
];

/** Orders currency codes as the list does; codes outside it keep their order after the list. */
export function byCurrencyOrder(a: string, b: string): number {
  const rank = (c: string) => {
    const i = ACCOUNT_CURRENCIES.indexOf(c);
    return i < 0 ? ACCOUNT_CURRENCIES.length : i;
  };
  return rank(a) - rank(b);
}

/** The currency of an account or document; records from before currencies are CNY. */
export function currencyOf(record: { currency?: string | null }): string {
  return record.currency || "CNY";
}

/** The sum of one currency's amounts, exact in cents. */
export interface CurrencyTotal {
  currency: string;
  amount: Cents;
}

/**
 * One sum per currency, never across currencies, in the order of the currency
 * list. Amounts are read leniently and added exactly; a record without a
 * currency counts as CNY.
 */
export function totalsByCurrency<T extends { currency?: string | null }>(
  records: T[],
  amount: (record: T) => unknown,
): CurrencyTotal[] {
  const amounts = new Map<string, unknown[]>();
  for (const r of records) {
    const c = currencyOf(r);
    amounts.set(c, [...(amounts.get(c) ?? []), amount(r)]);
  }
  return [...amounts.keys()]
    .sort(byCurrencyOrder)
    .map((currency) => ({ currency, amount: sumMoney(amounts.get(currency) ?? []) }));
}

/** The key of a journal row: its day, and its currency where rows of several currencies share a day. */
export const dayKey = (r: { day: string; currency?: string }) => (r.currency ? `${r.day}|${r.currency}` : r.day);

/** The day and currency of a row's key. */
export function splitDayKey(key: string): { day: string; currency?: string } {
  const at = key.lastIndexOf("|");
  return at < 0 ? { day: key } : { day: key.slice(0, at), currency: key.slice(at + 1) };
}
