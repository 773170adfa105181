/** The voucher pages' rules without React: display rows, selection, amounts, totals, balancing and the voucher sent. */
import {
  absMoney,
  centsNumber,
  centsText,
  subtractMoney,
  sumMoney,
  toCents,
  type Cents,
} from "../../../core/money/money";

export type Rec = Record<string, unknown>;

export const VOUCHER_TYPES = ["记", "收", "付", "转"] as const;

export type ChipColor = "default" | "warning" | "success" | "primary" | "danger";

/** Text key and chip colour of a voucher status. */
export function statusView(status: unknown): { key: string; color: ChipColor } {
  const colors: Record<number, ChipColor> = { 0: "default", 1: "warning", 2: "success", 3: "primary", 4: "danger" };
  const n = typeof status === "number" ? status : typeof status === "string" && status !== "" ? Number(status) : NaN;
  if (Number.isInteger(n) && n in colors) return { key: `status.${n}`, color: colors[n] };
  return { key: "status.unknown", color: "default" };
}

export interface DisplayRow extends Rec {
  id: string;
  voucherId: unknown;
  rowspan: number;
  isFirst: boolean;
}

/** One display row per entry line; the voucher's fields are copied onto every line. */
export function flattenVouchers(rows: Rec[]): DisplayRow[] {
  const out: DisplayRow[] = [];
  for (const v of rows) {
    const entries = Array.isArray(v.entries) && v.entries.length > 0 ? (v.entries as Rec[]) : [{}];
    entries.forEach((e, index) => {
      const entryKey = e.entryId === undefined || e.entryId === null ? index : e.entryId;
      out.push({
        ...v,
        entries: undefined,
        id: `${String(v.voucherId)}-${String(entryKey)}`,
        voucherId: v.voucherId,
        entryNo: e.entryNo,
        subjectName: e.subjectName,
        subjectCode: e.subjectCode,
        summary: e.summary,
        debitAmount: e.debitAmount,
        creditAmount: e.creditAmount,
        rowspan: entries.length,
        isFirst: index === 0,
      });
    });
  }
  return out;
}

/** The distinct vouchers of the selected rows now on screen, in the order of selection. */
export function selectedVoucherIds(selection: readonly string[], rows: readonly DisplayRow[]): unknown[] {
  const byId = new Map(rows.map((r) => [r.id, r]));
  const seen = new Set<string>();
  const out: unknown[] = [];
  for (const id of selection) {
    const row = byId.get(id);
    if (!row) continue;
    const key = String(row.voucherId);
    if (seen.has(key)) continue;
    seen.add(key);
    out.push(row.voucherId);
  }
  return out;
}

export function pageCount(total: number, pageSize: number): number {
  return Math.max(1, Math.ceil(total / pageSize));
}

// ---- The editor ------------------------------------------------------------

export interface EditorLine {
  entryId?: unknown;
  entryNo?: unknown;
  summary: string;
  subjectId?: string;
  subjectName?: string;
  debitAmount: string;
  creditAmount: string;
}

export const blankLine = (): EditorLine => ({ summary: "", debitAmount: "", creditAmount: "" });

/** An amount typed by the user, in cents: empty or anything unreadable counts 0; "1,234.50" is 1234.50. */
export function amountValue(text: string | undefined): Cents {
  return toCents(text);
}

/** Debit and credit totals of the lines, exactly (0.1 + 0.2 is 0.30; "1.005" counts 1.01, as the server stores it). */
export function totals(lines: readonly EditorLine[]): { debit: Cents; credit: Cents } {
  return {
    debit: sumMoney(lines.map((l) => amountValue(l.debitAmount))),
    credit: sumMoney(lines.map((l) => amountValue(l.creditAmount))),
  };
}

/** Debit total minus credit total. */
export function difference(lines: readonly EditorLine[]): Cents {
  const t = totals(lines);
  return subtractMoney(t.debit, t.credit);
}

/** Balanced: the totals differ by less than a cent, i.e. they are equal in cents. */
export function isBalanced(lines: readonly EditorLine[]): boolean {
  return difference(lines) === 0n;
}

/** At least four lines: blank ones added at the end. */
export function padLines(lines: EditorLine[], min = 4): EditorLine[] {
  const out = [...lines];
  while (out.length < min) out.push(blankLine());
  return out;
}

export function isFilled(l: EditorLine): boolean {
  return (
    l.summary.trim() !== "" || !!l.subjectId || amountValue(l.debitAmount) !== 0n || amountValue(l.creditAmount) !== 0n
  );
}

/** The line that balances the voucher (the difference on the other side, as plain text), or none when it balances already. */
export function autoBalanceLine(lines: readonly EditorLine[], summary: string): EditorLine | undefined {
  const d = difference(lines);
  if (d === 0n) return undefined;
  const amount = centsText(absMoney(d));
  return d > 0n
    ? { summary, debitAmount: "", creditAmount: amount }
    : { summary, debitAmount: amount, creditAmount: "" };
}

/**
 * The amount that balances the voucher on one side of one line, given the
 * other lines (the "=" key): empty when nothing is left.
 */
export function balancingAmount(lines: readonly EditorLine[], index: number, side: "debit" | "credit"): string {
  const others = lines.map((l, i) =>
    i === index
      ? {
          ...l,
          debitAmount: side === "debit" ? "" : l.debitAmount,
          creditAmount: side === "credit" ? "" : l.creditAmount,
        }
      : l,
  );
  const d = difference(others);
  const need = side === "debit" ? -d : d;
  return need > 0n ? centsText(need) : "";
}

export interface VoucherHeader {
  voucherId?: unknown;
  voucherType: string;
  voucherNo: string;
  voucherDate: string;
  voucherStatus: number;
}

/** The voucher sent to the server for a save with the given status. */
export function buildVoucher(header: VoucherHeader, lines: readonly EditorLine[], status: number): Rec {
  const t = totals(lines);
  const entries = lines.filter(isFilled).map((l, i) => {
    const e: Rec = {
      entryNo: i + 1,
      summary: l.summary,
      subjectId: l.subjectId,
      debitAmount: centsNumber(amountValue(l.debitAmount)),
      creditAmount: centsNumber(amountValue(l.creditAmount)),
    };
    if (l.entryId !== undefined && l.entryId !== null) e.entryId = l.entryId;
    return e;
  });
  const body: Rec = {
    voucherType: header.voucherType,
    voucherNo: header.voucherNo,
    voucherDate: header.voucherDate,
    voucherStatus: status,
    totalAmount: centsNumber(t.debit),
    debitTotal: centsNumber(t.debit),
    creditTotal: centsNumber(t.credit),
    entries,
  };
  if (header.voucherId !== undefined && header.voucherId !== null && header.voucherId !== "")
    body.voucherId = header.voucherId;
  return body;
}

/** The first failed check of a Save, as a text key; none when it may be sent. */
export function saveProblem(header: VoucherHeader, lines: readonly EditorLine[]): string | undefined {
  if (!lines.some(isFilled)) return "create.validateNeedEntry";
  if (header.voucherNo.trim() === "") return "create.validateNeedVoucherNo";
  if (header.voucherDate === "") return "create.validateNeedVoucherDate";
  if (totals(lines.filter(isFilled)).debit === 0n) return "create.validateNeedTotalAmount";
  return undefined;
}

/** Year and month of a YYYY-MM-DD date, for the period label; none when it does not parse. */
export function periodOf(date: string): { year: number; period: number } | undefined {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(date);
  if (!m) return undefined;
  const month = Number(m[2]);
  if (month < 1 || month > 12) return undefined;
  return { year: Number(m[1]), period: month };
}

export function todayText(now = new Date()): string {
  const p = (n: number) => String(n).padStart(2, "0");
  return `${now.getFullYear()}-${p(now.getMonth() + 1)}-${p(now.getDate())}`;
}

/** A loaded amount as the text of its field: missing or zero ("0", 0, "0.00") is empty. */
const amountText = (v: unknown): string => (v === undefined || v === null || toCents(v) === 0n ? "" : String(v));

/** A loaded voucher's lines as editor lines (amounts as texts, missing ones empty). */
export function editorLinesOf(entries: unknown): EditorLine[] {
  if (!Array.isArray(entries)) return [];
  return (entries as Rec[]).map((e) => ({
    entryId: e.entryId,
    entryNo: e.entryNo,
    summary: typeof e.summary === "string" ? e.summary : "",
    subjectId: e.subjectId === undefined || e.subjectId === null ? undefined : String(e.subjectId),
    subjectName: typeof e.subjectName === "string" ? e.subjectName : undefined,
    debitAmount: amountText(e.debitAmount),
    creditAmount: amountText(e.creditAmount),
  }));
}
