/** Pure rules of the funds pages: entry checks, lenient sums, chart geometry, progress steps. */
import { parseAmount } from "../../core/api";
import { PIE_COLORS } from "../../core/theme/fixedColors";

/** The first failed check of a new entry, as a text key, or undefined when it may be saved. */
export function entryProblem(
  entry: { projectid?: string; amount: string },
  needsAccount: boolean,
  account: string | undefined,
): "selectFeeType" | "amountRequired" | "amountPositive" | "selectAccount" | undefined {
  if (!entry.projectid) return "selectFeeType";
  if (entry.amount.trim() === "") return "amountRequired";
  const n = Number.parseFloat(entry.amount);
  if (Number.isFinite(n) && n < 0) return "amountPositive";
  if (needsAccount && !account) return "selectAccount";
  return undefined;
}

/** A number read leniently: finite numbers as they are, texts without commas, anything else 0. */
export function lenient(value: unknown): number {
  if (typeof value === "number") return Number.isFinite(value) ? value : 0;
  if (typeof value === "string") {
    const n = Number(value.replace(/,/g, ""));
    return Number.isFinite(n) ? n : 0;
  }
  return 0;
}

export function sumLenient(values: unknown[]): number {
  return values.reduce<number>((s, v) => s + lenient(v), 0);
}

/** "+" for income, "-" for expense, nothing otherwise. */
export function signOf(ftype: string): string {
  if (ftype === "in") return "+";
  if (ftype === "out") return "-";
  return "";
}

export interface LinePoint {
  x: number;
  y: number;
}

export const LINE = { width: 640, height: 260, left: 48, right: 616, top: 24, bottom: 224 } as const;

/** The scale maximum: the largest value of both series, at least 1. */
export function lineMax(rec: number[], pay: number[]): number {
  return Math.max(1, ...rec, ...pay);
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

export const RECEIPT_CURRENCIES = ["CNY", "USD", "EUR", "GBP", "JPY", "CAD", "AUD"] as const;

/** The sum of `payprice` over batch payment lines, unreadable as 0. */
export function linesTotal(lines: { payprice?: unknown }[]): number {
  return lines.reduce((s, l) => s + (parseAmount(l.payprice) ?? 0), 0);
}
