/** Pure rules of the books and report pages: direction chips, month options, report amounts, the subject balance table. */
import { parseAmount } from "../../../core/api";

export type DirectionKind = "debit" | "credit" | "balanced" | "none";

/** "debit", "借" and "1" are debit; "平" is a level balance; empty is none; anything else is credit. */
export function directionKind(value: unknown): DirectionKind {
  if (value === null || value === undefined) return "none";
  const text = String(value).trim();
  if (text === "") return "none";
  if (text === "debit" || text === "借" || text === "1") return "debit";
  if (text === "平") return "balanced";
  return "credit";
}

export interface MonthOption {
  value: string;
  label: string;
}

/** Thirteen months: the current one first, then the twelve before it (labels in the fixed Chinese form). */
export function monthOptions(today: Date = new Date()): MonthOption[] {
  const out: MonthOption[] = [];
  let y = today.getFullYear();
  let m = today.getMonth() + 1;
  for (let i = 0; i < 13; i++) {
    const mm = String(m).padStart(2, "0");
    out.push({ value: `${y}${mm}`, label: `${y}年${mm}月` });
    m -= 1;
    if (m === 0) {
      m = 12;
      y -= 1;
    }
  }
  return out;
}

/** A report amount in a unit: 2 decimals in yuan, 4 in thousands and ten-thousands; missing gives 0.00. */
export function formatReportAmount(value: unknown, unit: string): string {
  const n = parseAmount(value);
  if (n === undefined || Number.isNaN(n)) return "0.00";
  const divisor = Number(unit);
  const d = Number.isFinite(divisor) && divisor !== 0 ? divisor : 1;
  const decimals = unit === "1000" || unit === "10000" ? 4 : 2;
  return (n / d).toLocaleString("en-US", { minimumFractionDigits: decimals, maximumFractionDigits: decimals });
}

/** Lines and items in line order; a missing line number counts 0. */
export function byLineNumber<T extends { lineNumber?: unknown }>(rows: T[]): T[] {
  const num = (r: T) => parseAmount(r.lineNumber) ?? 0;
  return [...rows].sort((a, b) => num(a) - num(b));
}

/** A list answer: the array itself, else the first array among rows, data, list, items. */
export function listOf(answer: unknown): Record<string, unknown>[] {
  if (Array.isArray(answer)) return answer as Record<string, unknown>[];
  if (answer && typeof answer === "object") {
    for (const key of ["rows", "data", "list", "items"]) {
      const v = (answer as Record<string, unknown>)[key];
      if (Array.isArray(v)) return v as Record<string, unknown>[];
    }
  }
  return [];
}

export interface PeriodRecord {
  periodId?: unknown;
  periodCode?: unknown;
  isCurrent?: unknown;
}

/** The chosen period, else the current one, else the greatest code. */
export function choosePeriod<P extends PeriodRecord>(periods: P[], periodId?: string): P | undefined {
  if (periodId !== undefined) {
    const hit = periods.find((p) => String(p.periodId) === periodId);
    if (hit) return hit;
  }
  const current = periods.find((p) => Number(p.isCurrent) === 1);
  if (current) return current;
  let best: P | undefined;
  for (const p of periods)
    if (best === undefined || String(p.periodCode ?? "") > String(best.periodCode ?? "")) best = p;
  return best;
}

export interface SubjectRecord {
  subjectId?: unknown;
  subjectCode?: unknown;
  subjectName?: unknown;
  direction?: unknown;
  status?: unknown;
}

/** The subjects to show: the chosen one, else the enabled ones (status 1 or missing); only those with a code. */
export function chooseSubjects(subjects: SubjectRecord[], subjectId?: string): SubjectRecord[] {
  const picked =
    subjectId !== undefined
      ? subjects.filter((s) => String(s.subjectId) === subjectId)
      : subjects.filter((s) => s.status === undefined || s.status === null || Number(s.status) === 1);
  return picked.filter((s) => s.subjectCode !== undefined && s.subjectCode !== null && String(s.subjectCode) !== "");
}

/** A single-balance answer: a number, a numeric text, or an object with balance. */
export function balanceOf(answer: unknown): number {
  if (typeof answer === "number") return Number.isFinite(answer) ? answer : 0;
  if (typeof answer === "string") return parseAmount(answer) ?? 0;
  if (answer && typeof answer === "object" && "balance" in answer) {
    return parseAmount((answer as { balance: unknown }).balance) ?? 0;
  }
  return 0;
}

/** A batch answer's map: balances, else data when it is an object, else the answer itself. */
export function balanceMap(answer: unknown): Record<string, unknown> {
  if (answer && typeof answer === "object" && !Array.isArray(answer)) {
    const a = answer as Record<string, unknown>;
    if (a.balances && typeof a.balances === "object") return a.balances as Record<string, unknown>;
    if (a.data && typeof a.data === "object" && !Array.isArray(a.data)) return a.data as Record<string, unknown>;
    return a;
  }
  return {};
}

export interface BalanceRow {
  id: string;
  subjectId: string;
  subjectCode: string;
  subjectName: string;
  period: string;
  direction: number;
  beginDebit: number;
  beginCredit: number;
  debitTotal: number;
  creditTotal: number;
  endDebit: number;
  endCredit: number;
}

export const AMOUNT_TYPES = ["BEGIN_BALANCE", "DEBIT_TOTAL", "CREDIT_TOTAL", "END_BALANCE"] as const;

/** One row per subject; balances split by direction (1 debit, anything else credit; missing counts debit). */
export function balanceRows(
  subjects: SubjectRecord[],
  period: string,
  amounts: Record<string, number>[],
): BalanceRow[] {
  return subjects.map((s) => {
    const code = String(s.subjectCode);
    const direction = parseAmount(s.direction) ?? 1;
    const [begin, debit, credit, end] = amounts.map((m) => m[code] ?? 0);
    const isDebit = direction === 1;
    return {
      id: String(s.subjectId),
      subjectId: String(s.subjectId),
      subjectCode: code,
      subjectName: s.subjectName === undefined || s.subjectName === null ? "" : String(s.subjectName),
      period,
      direction,
      beginDebit: isDebit ? begin : 0,
      beginCredit: isDebit ? 0 : begin,
      debitTotal: debit,
      creditTotal: credit,
      endDebit: isDebit ? end : 0,
      endCredit: isDebit ? 0 : end,
    };
  });
}

export type BalanceTotals = Pick<
  BalanceRow,
  "beginDebit" | "beginCredit" | "debitTotal" | "creditTotal" | "endDebit" | "endCredit"
>;

/** The totals bar: each displayed column summed in fen, so that the sums are exact. */
export function balanceTotals(rows: BalanceRow[]): BalanceTotals {
  const keys = ["beginDebit", "beginCredit", "debitTotal", "creditTotal", "endDebit", "endCredit"] as const;
  const out = {} as BalanceTotals;
  for (const k of keys) out[k] = rows.reduce((sum, r) => sum + Math.round(r[k] * 100), 0) / 100;
  return out;
}

/** Voucher number cell: type, a hyphen when there is a type, then the number or "—". */
export function voucherNoText(type: unknown, no: unknown): string {
  const t = type === undefined || type === null ? "" : String(type);
  const n = no === undefined || no === null || String(no) === "" ? "—" : String(no);
  return t ? `${t}-${n}` : n;
}

/** Drops empty values (undefined, null, blank text) from a request body. */
export function omitEmpty(body: Record<string, unknown>): Record<string, unknown> {
  const out: Record<string, unknown> = {};
  for (const [k, v] of Object.entries(body)) {
    if (v === undefined || v === null) continue;
    if (typeof v === "string" && v.trim() === "") continue;
    out[k] = v;
  }
  return out;
}
