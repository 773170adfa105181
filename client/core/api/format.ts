/**
 * Value formatters shared by every page, so that money, numbers and dates look
 * the same on every screen. All are pure; "none" is `undefined`.
 */

import { EMPTY_MARK, formatDecimalValue, formatMoneyValue } from "../money/money";

export { CURRENCY_PREFIX, EMPTY_MARK } from "../money/money";

/** Reads numbers and numeric texts ("1,234.50", "(12.50)" for -12.50). */
export function parseAmount(value: unknown): number | undefined {
  if (typeof value === "number") return Number.isFinite(value) ? value : undefined;
  if (typeof value !== "string") return undefined;
  let text = value.trim();
  if (text === "") return undefined;
  text = text.replace(/,/g, "");
  let sign = 1;
  const bracketed = /^\((.*)\)$/.exec(text);
  if (bracketed) {
    sign = -1;
    text = bracketed[1].trim();
    if (text === "") return undefined;
  }
  const n = Number(text);
  return Number.isFinite(n) ? sign * n : undefined;
}

/** Money: currency prefix, "," grouping, 2 decimals (0 for JPY), negatives in round brackets; exact (see core/money). */
export function formatMoney(value: unknown, currency?: string | null): string {
  return formatMoneyValue(value, currency);
}

/** A number with "," grouping and exactly `decimals` decimals; negatives keep "-"; exact (see core/money). */
export function formatNumber(value: unknown, decimals = 0): string {
  return formatDecimalValue(value, decimals);
}

const ISO_8601 =
  /^[+-]?\d{4,6}(?:-\d{2}(?:-\d{2})?)?(?:[T ]\d{2}:\d{2}(?::\d{2}(?:\.\d+)?)?)?(?:Z|[+-]\d{2}(?::?\d{2})?)?$/i;

/** The moment of a date, epoch milliseconds or ISO 8601 text; none otherwise. */
export function toMoment(value: unknown): Date | undefined {
  let date: Date;
  if (value instanceof Date) date = value;
  else if (typeof value === "number") date = new Date(value);
  else if (typeof value === "string") {
    const text = value.trim();
    if (text === "" || !ISO_8601.test(text)) return undefined;
    date = new Date(text.replace(" ", "T"));
  } else return undefined;
  return Number.isNaN(date.getTime()) ? undefined : date;
}

const pad2 = (n: number) => String(n).padStart(2, "0");

function localDate(d: Date): string {
  return `${d.getFullYear()}-${pad2(d.getMonth() + 1)}-${pad2(d.getDate())}`;
}

/** Local calendar date YYYY-MM-DD, or "—". */
export function formatDate(value: unknown): string {
  const d = toMoment(value);
  return d ? localDate(d) : EMPTY_MARK;
}

/** Local date and 24-hour time YYYY-MM-DD hh:mm:ss, or "—". */
export function formatDateTime(value: unknown): string {
  const d = toMoment(value);
  return d ? `${localDate(d)} ${pad2(d.getHours())}:${pad2(d.getMinutes())}:${pad2(d.getSeconds())}` : EMPTY_MARK;
}
