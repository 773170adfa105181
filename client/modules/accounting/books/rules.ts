/** Pure rules of the books and report pages: direction chips, month options, report amounts, the subject balance table. */
import { parseAmount } from "../../../core/api";
import { formatDecimal, parseMoney, readDecimal, sumMoney, type Cents } from "../../../core/money/money";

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

/** Decimal places a unit moves the amount by: yuan, thousands, ten-thousands. */
const UNIT_SHIFT: Record<string, number> = { "1": 0, "1000": 3, "10000": 4 };

/**
 * A report amount in a unit, exactly: 2 decimals in yuan, 4 in thousands and
 * ten-thousands, "," grouping, a leading "-" for negatives; missing or
 * unreadable gives 0.00. Any other numeric unit divides (rare; 2 decimals).
 */
export function formatReportAmount(value: unknown, unit: string): string {
  const dec = readDecimal(value);
  if (dec === undefined) return "0.00";
  const shift = UNIT_SHIFT[unit];
  if (shift !== undefined) return formatDecimal({ units: dec.units, scale: dec.scale + shift }, shift === 0 ? 2 : 4);
  const divisor = Number(unit);
  const n = Number(dec.units) / 10 ** dec.scale / (Number.isFinite(divisor) && divisor !== 0 ? divisor : 1);
  return formatDecimal(readDecimal(n) ?? { units: 0n, scale: 0 }, 2);
}

/** Lines and items in line order; a missing line number counts 0. */
export function byLineNumber<T extends { lineNumber?: unknown }>(rows: T[]): T[] {
  const num = (r: T) => parseAmount(r.lineNumber) ?? 0;
  return [...rows].sort((a, b) => num(a) - num(b));
}

export interface PeriodRecord extends Record<string, unknown> {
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

export interface SubjectRecord extends Record<string, unknown> {
  subjectId?: unknown;
  subjectCode?: unknown;
  subjectName?: unknown;
  parentCode?: unknown;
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

/** A single-balance answer in cents: a number, a numeric text, or an object with balance; anything else 0. */
export function balanceOf(answer: unknown): Cents {
  if (answer && typeof answer === "object" && "balance" in answer) {
    return parseMoney((answer as { balance: unknown }).balance) ?? 0n;
  }
  return parseMoney(answer) ?? 0n;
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

/** Each code's amount in the map, in cents (0 when missing or not numeric). */
export function amountsOf(map: Record<string, unknown>, codes: readonly string[]): Record<string, Cents> {
  const out: Record<string, Cents> = {};
  for (const code of codes) out[code] = parseMoney(map[code]) ?? 0n;
  return out;
}

export interface BalanceRow {
  id: string;
  subjectId: string;
  subjectCode: string;
  subjectName: string;
  /** The parent's code ("" at the top), for the totals. */
  parentCode: string;
  period: string;
  direction: number;
  beginDebit: Cents;
  beginCredit: Cents;
  debitTotal: Cents;
  creditTotal: Cents;
  endDebit: Cents;
  endCredit: Cents;
}

export const AMOUNT_TYPES = ["BEGIN_BALANCE", "DEBIT_TOTAL", "CREDIT_TOTAL", "END_BALANCE"] as const;

const text = (v: unknown) => (v === undefined || v === null ? "" : String(v));

/** One row per subject; balances split by direction (1 debit, anything else credit; missing counts debit). */
export function balanceRows(subjects: SubjectRecord[], period: string, amounts: Record<string, Cents>[]): BalanceRow[] {
  return subjects.map((s) => {
    const code = String(s.subjectCode);
    const direction = parseAmount(s.direction) ?? 1;
    const [begin, debit, credit, end] = amounts.map((m) => m[code] ?? 0n);
    const isDebit = direction === 1;
    const parent = text(s.parentCode).trim();
    return {
      id: String(s.subjectId),
      subjectId: String(s.subjectId),
      subjectCode: code,
      subjectName: text(s.subjectName),
      parentCode: parent === "0" ? "" : parent,
      period,
      direction,
      beginDebit: isDebit ? begin : 0n,
      beginCredit: isDebit ? 0n : begin,
      debitTotal: debit,
      creditTotal: credit,
      endDebit: isDebit ? end : 0n,
      endCredit: isDebit ? 0n : end,
    };
  });
}

export type BalanceTotals = Pick<
  BalanceRow,
  "beginDebit" | "beginCredit" | "debitTotal" | "creditTotal" | "endDebit" | "endCredit"
>;

/**
 * The totals bar: each displayed column summed exactly over the top of each
 * branch shown (a row whose parent is not shown), as the export's totals row
 * does; a parent's balance already holds its children's, so adding both would
 * count them twice.
 */
export function balanceTotals(rows: BalanceRow[]): BalanceTotals {
  const shown = new Set(rows.map((r) => r.subjectCode));
  const tops = rows.filter((r) => r.parentCode === "" || r.parentCode === r.subjectCode || !shown.has(r.parentCode));
  const keys = ["beginDebit", "beginCredit", "debitTotal", "creditTotal", "endDebit", "endCredit"] as const;
  const out = {} as BalanceTotals;
  for (const k of keys) out[k] = sumMoney(tops.map((r) => r[k]));
  return out;
}

/** Voucher number cell: type, a hyphen when there is a type, then the number or "—". */
export function voucherNoText(type: unknown, no: unknown): string {
  const t = type === undefined || type === null ? "" : String(type);
  const n = no === undefined || no === null || String(no) === "" ? "—" : String(no);
  return t ? `${t}-${n}` : n;
}
