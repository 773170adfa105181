/**
 * The settlement pages' pure rules: the monthly overview pivot, the summary
 * dimensions, which order id and currency a row shows, the keys of rows that
 * carry no id, and the ad invoice and channel order forms (defaults, checks,
 * and the request they send).
 */

// ---------------------------------------------------------------- monthly overview

/** The overview's categories in column order, with their column text keys (under `overview.cols.`). */
export const OVERVIEW_CATEGORIES = [
  ["converted_total", "settleIncome"],
  ["accountconverted_total", "received"],
  ["in_principal", "sales"],
  ["out_commission", "commission"],
  ["out_fba", "fba"],
  ["out_adv", "adv"],
  ["out_other", "otherOut"],
  ["in_sum", "incomeSum"],
  ["out_sum", "outSum"],
] as const;

export type OverviewCategory = (typeof OVERVIEW_CATEGORIES)[number][0];

/** The overview answer: the month labels in order and, per category, month label → amount. */
export interface OverviewAnswer {
  times: string[];
  maps: Partial<Record<string, Record<string, unknown> | null>>;
  /** Lines left out of the figures for want of a rate. */
  unconverted?: Unconverted;
}

/** One row of the pivot: a month and the amount of each category (undefined where the answer has none). */
export interface OverviewRow {
  month: string;
  amounts: Record<OverviewCategory, unknown>;
}

/** Rows = the months in the answer's order; cell = the amount under the category, then the month. */
export function overviewRows(answer: OverviewAnswer): OverviewRow[] {
  return answer.times.map((month) => {
    const amounts = {} as Record<OverviewCategory, unknown>;
    for (const [key] of OVERVIEW_CATEGORIES) {
      const byMonth = answer.maps[key];
      amounts[key] = byMonth && typeof byMonth === "object" ? byMonth[month] : undefined;
    }
    return { month, amounts };
  });
}

// ---------------------------------------------------------------- summary dimensions

/** The summary's dimensions (sent as `charttype`) in menu order, with their text keys under `summary.dims.`. */
export const SUMMARY_DIMENSIONS = [
  ["sku", "sku"],
  ["msku", "msku"],
  ["asin", "asin"],
  ["parentasin", "parentAsin"],
  ["categoryid", "category"],
  ["owner", "owner"],
  ["groupid", "group"],
  ["month", "month"],
] as const;

export const DEFAULT_DIMENSION = "sku";

/** A summary row's key: its dimension value, else "s-" and its index. */
export function summaryRowKey(dimension: unknown, index: number): string {
  return typeof dimension === "string" && dimension !== "" ? dimension : `s-${index}`;
}

// ---------------------------------------------------------------- rows

const text = (v: unknown): string => (typeof v === "string" ? v : v === null || v === undefined ? "" : String(v));

/** The order a transaction shows: the Amazon order id, else the order id, else none. */
export function orderOf(row: { amazonOrderId?: unknown; orderId?: unknown }): string | undefined {
  return text(row.amazonOrderId) || text(row.orderId) || undefined;
}

/** The first set currency code among `codes`, else `fallback` (none when not given). */
export function currencyOf(codes: unknown[], fallback?: string): string | undefined {
  for (const c of codes) if (text(c).trim() !== "") return text(c).trim();
  return fallback;
}

/** A monthly summary row's key: its id, else month, marketplace and index joined by hyphens. */
export function monthlyRowKey(
  row: { id?: unknown; month?: unknown; marketplaceName?: unknown },
  index: number,
): string {
  const id = text(row.id);
  return id !== "" ? id : `${text(row.month)}-${text(row.marketplaceName)}-${index}`;
}

/** The keys of rows without an id of their own: the row's position on its page. */
export function withIndexIds<R>(rows: R[], prefix: string): (R & { id: string })[] {
  return rows.map((r, i) => ({ ...r, id: `${prefix}-${i}` }));
}

/** Today's date in UTC as YYYY-MM-DD (what new forms start with). */
export function utcToday(now: Date = new Date()): string {
  return now.toISOString().slice(0, 10);
}

/** The first ten characters of a date text (a date-time cut to its date), "" when none. */
export function dateText(v: unknown): string {
  return text(v).slice(0, 10);
}

/**
 * A number field's value: empty counts `empty`; any other text is read as a
 * number (NaN when it is none, for the caller to refuse or replace).
 */
export function numberOr(value: string, empty = 0): number {
  const t = value.trim();
  return t === "" ? empty : Number(t);
}

/** An amount field that must be a finite number of 0 or more (empty counts 0). */
export function validAmount(value: string): boolean {
  const n = numberOr(value);
  return Number.isFinite(n) && n >= 0;
}

/** The value of a field that counts 0 when empty or not numeric. */
export function numberOrZero(value: string): number {
  const n = numberOr(value);
  return Number.isFinite(n) ? n : 0;
}

/** The set values only: texts trimmed to nothing are left out. */
function withoutEmpty(values: Record<string, unknown>): Record<string, unknown> {
  const out: Record<string, unknown> = {};
  for (const [k, v] of Object.entries(values)) {
    if (v === undefined || v === null) continue;
    if (typeof v === "string" && v.trim() === "") continue;
    out[k] = v;
  }
  return out;
}

// ---------------------------------------------------------------- ad invoices

export const INVOICE_STATUSES = ["pending", "paid", "overdue"] as const;

export type ChipColour = "warning" | "success" | "danger" | "default";

/** The chip of an invoice status: pending warning, paid success, overdue danger, anything else neutral. */
export function invoiceStatusColour(status: unknown): ChipColour {
  switch (status) {
    case "pending":
      return "warning";
    case "paid":
      return "success";
    case "overdue":
      return "danger";
    default:
      return "default";
  }
}

export interface InvoiceForm {
  invoiceNumber: string;
  marketplaceName: string;
  currency: string;
  billingPeriodStart: string;
  billingPeriodEnd: string;
  issueDate: string;
  dueDate: string;
  amount: string;
  status: string;
  notes: string;
}

export function newInvoiceForm(today: string = utcToday()): InvoiceForm {
  return {
    invoiceNumber: "",
    marketplaceName: "",
    currency: "USD",
    billingPeriodStart: "",
    billingPeriodEnd: "",
    issueDate: today,
    dueDate: "",
    amount: "",
    status: "pending",
    notes: "",
  };
}

/** The dialog's values for a listed invoice: dates cut to ten characters, missing texts empty. */
export function invoiceFormOf(inv: Record<string, unknown>): InvoiceForm {
  return {
    invoiceNumber: text(inv.invoiceNumber),
    marketplaceName: text(inv.marketplaceName),
    currency: text(inv.currency),
    billingPeriodStart: dateText(inv.billingPeriodStart),
    billingPeriodEnd: dateText(inv.billingPeriodEnd),
    issueDate: dateText(inv.issueDate),
    dueDate: dateText(inv.dueDate),
    amount: text(inv.amount),
    status: text(inv.status) || "pending",
    notes: text(inv.notes),
  };
}

/** The field that refuses the form (its label key under `adInvoices.form.`), or none. */
export function invoiceFault(form: InvoiceForm): "invoiceNumber" | "amount" | undefined {
  if (form.invoiceNumber.trim() === "") return "invoiceNumber";
  if (!validAmount(form.amount)) return "amount";
  return undefined;
}

/** The save request of a checked form; `id` only when editing. */
export function invoiceRequest(form: InvoiceForm, id?: string | number): Record<string, unknown> {
  return withoutEmpty({
    id,
    invoiceNumber: form.invoiceNumber.trim(),
    marketplaceName: form.marketplaceName,
    billingPeriodStart: form.billingPeriodStart,
    billingPeriodEnd: form.billingPeriodEnd,
    issueDate: form.issueDate,
    dueDate: form.dueDate,
    amount: numberOr(form.amount),
    currency: form.currency,
    status: form.status,
    notes: form.notes,
  });
}

// ---------------------------------------------------------------- channel orders

/** The channels, with the label the dialog shows (the same in both languages). */
export const CHANNELS = [
  ["shopify", "Shopify"],
  ["ebay", "eBay"],
  ["self", "自营站"],
  ["offline", "线下"],
  ["other", "其他"],
] as const;

export const SETTLE_STATUSES = ["unsettled", "settled", "partial"] as const;

/** The chip of a settlement state: only "settled" is green; unsettled and partial are warnings. */
export function settleStatusColour(status: unknown): ChipColour {
  if (status === "settled") return "success";
  if (status === "unsettled" || status === "partial") return "warning";
  return "default";
}

export interface ChannelOrderForm {
  channel: string;
  orderNo: string;
  marketplaceName: string;
  orderDate: string;
  amount: string;
  currency: string;
  feeAmount: string;
  netAmount: string;
  status: string;
  settleStatus: string;
  remark: string;
}

export function newChannelOrderForm(today: string = utcToday()): ChannelOrderForm {
  return {
    channel: "shopify",
    orderNo: "",
    marketplaceName: "",
    orderDate: today,
    amount: "",
    currency: "USD",
    feeAmount: "0",
    netAmount: "0",
    status: "pending",
    settleStatus: "unsettled",
    remark: "",
  };
}

/** The dialog's values for a listed order; currency and status are kept as they are (the dialog has no field for them). */
export function channelOrderFormOf(o: Record<string, unknown>): ChannelOrderForm {
  return {
    channel: text(o.channel),
    orderNo: text(o.orderNo),
    marketplaceName: text(o.marketplaceName),
    orderDate: dateText(o.orderDate),
    amount: text(o.amount),
    currency: text(o.currency),
    feeAmount: text(o.feeAmount),
    netAmount: text(o.netAmount),
    status: text(o.status),
    settleStatus: text(o.settleStatus) || "unsettled",
    remark: text(o.remark),
  };
}

/** The field that refuses the form (its label key under `channelOrders.form.`), or none. */
export function channelOrderFault(form: ChannelOrderForm): "orderNo" | "amount" | undefined {
  if (form.orderNo.trim() === "") return "orderNo";
  if (!validAmount(form.amount)) return "amount";
  return undefined;
}

/** The save request of a checked form; the net amount goes as entered, never computed. */
export function channelOrderRequest(form: ChannelOrderForm, id?: string | number): Record<string, unknown> {
  return withoutEmpty({
    id,
    channel: form.channel,
    orderNo: form.orderNo.trim(),
    marketplaceName: form.marketplaceName,
    orderDate: form.orderDate,
    amount: numberOr(form.amount),
    currency: form.currency,
    feeAmount: numberOrZero(form.feeAmount),
    netAmount: numberOrZero(form.netAmount),
    status: form.status,
    settleStatus: form.settleStatus,
    remark: form.remark,
  });
}

// ---------------------------------------------------------------- amounts that could not be converted

/** Lines left out of a converted figure because their currency has no rate. */
export interface Unconverted {
  lines: number;
  currencies: string[];
}

/** The `unconverted` member of an answer; none when absent or when no line was left out. */
export function unconvertedOf(answer: unknown): Unconverted | undefined {
  const u = answer && typeof answer === "object" ? (answer as { unconverted?: unknown }).unconverted : undefined;
  if (!u || typeof u !== "object") return undefined;
  const lines = Number((u as { lines?: unknown }).lines);
  if (!Number.isFinite(lines) || lines <= 0) return undefined;
  const list = (u as { currencies?: unknown }).currencies;
  return { lines, currencies: Array.isArray(list) ? list.map(String) : [] };
}
