/** The funds module's calls to the Finance API server and the shapes they answer. */
import { getJson, postForDownload, postJson } from "../../core/api";

export interface DayRow {
  createtime: string;
  /** Over all accounts there is one row per day and currency; one account's rows are in its currency. */
  currency?: string;
  insum: number | string;
  outsum: number | string;
  balance: number | string;
}

export interface JournalEntry {
  id: string;
  createtime: string;
  name: string;
  number?: string | null;
  sku?: string | null;
  ftype: "in" | "out" | string;
  amount: number | string;
  postdate?: string | null;
  remark?: string | null;
  currency?: string;
  accountName?: string;
}

export interface FeeItem {
  id: string;
  name: string;
  issys?: boolean;
}

export interface FundAccount {
  id: string;
  name?: string;
  paymeth?: string;
  paymethName?: string;
  isdefault?: boolean;
  balance?: number | string;
  /** Three-letter code; the balance and every entry of the account are in it. */
  currency?: string;
  accountNo?: string;
  bankName?: string;
}

export interface PaymentMethod {
  id: string;
  name: string;
  findex?: number;
}

export interface PageResult<T> {
  records: T[];
  total: number;
}

/** `records` when it is an array, `total` when it is a number; anything else counts as empty. */
export function pageOf<T>(reply: unknown): PageResult<T> {
  const r = (reply ?? {}) as { records?: unknown; total?: unknown };
  return {
    records: Array.isArray(r.records) ? (r.records as T[]) : [],
    total: typeof r.total === "number" ? r.total : 0,
  };
}

export function arrayOf<T>(reply: unknown): T[] {
  return Array.isArray(reply) ? (reply as T[]) : [];
}

/** Leaves out the entries whose value is empty, undefined or null. */
export function omitEmpty(body: Record<string, unknown>): Record<string, unknown> {
  const out: Record<string, unknown> = {};
  for (const [k, v] of Object.entries(body)) {
    if (v === undefined || v === null || v === "") continue;
    out[k] = v;
  }
  return out;
}

/** This month's income and expense of one currency (the currency may be unnamed by an older answer). */
export interface MonthTotal {
  currency?: string;
  income: unknown;
  expense: unknown;
}

interface OutInSum {
  currency?: string;
  insum?: unknown;
  outsum?: unknown;
}

/** `byCurrency` when the answer has it, else the one top-level figure pair. */
function monthTotalsOf(reply: unknown): MonthTotal[] {
  const r = (reply ?? {}) as OutInSum & { byCurrency?: unknown };
  const line = (o: OutInSum): MonthTotal => ({
    currency: typeof o.currency === "string" && o.currency ? o.currency : undefined,
    income: o.insum,
    expense: o.outsum,
  });
  if (Array.isArray(r.byCurrency) && r.byCurrency.length > 0) return (r.byCurrency as OutInSum[]).map(line);
  return [line(r)];
}

export const journalApi = {
  list: (body: Record<string, unknown>) => postJson("finance/erp/journal/list", omitEmpty(body)).then(pageOf<DayRow>),
  detail: (body: Record<string, unknown>) =>
    postJson("finance/erp/journal/findDetailByCondition", omitEmpty(body)).then(arrayOf<JournalEntry>),
  cancel: (id: string) => getJson("finance/erp/journal/cancel", { id }),
  save: (body: Record<string, unknown>) => postJson("finance/erp/journal/save", body),
  export: (body: Record<string, unknown>, fileName: string) =>
    postForDownload("finance/erp/journal/downExcelDate", omitEmpty(body), fileName),
  /** This month's income and expense: one line per currency (one account: its currency's line). */
  monthTotals: (acc?: string) => postJson("finance/erp/journal/outinsum", omitEmpty({ acc })).then(monthTotalsOf),
  lineData: (query: Record<string, string | undefined>) => getJson("finance/erp/journal/getLineData", query),
  pieData: (query: Record<string, string | undefined>) => getJson("finance/erp/journal/getPieData", query),
};

export const accountApi = {
  methods: () => getJson("finance/erp/account/getPaymentMethod").then(arrayOf<PaymentMethod>),
  accounts: () => getJson("finance/erp/account/getAccountAll").then(arrayOf<FundAccount>),
  accountFeeItems: () => getJson("finance/erp/account/getProject").then(arrayOf<FeeItem>),
  add: (name: string, paymeth: string, currency: string) =>
    postJson("finance/erp/account/saveAccount", { name, paymeth, currency }),
  rename: (id: string, name: string, paymeth: string | undefined) =>
    postJson("finance/erp/account/updateAccountName", { id, name, paymeth }),
  setDefault: (a: FundAccount) => postJson("finance/erp/account/updateAccountDefault", a),
  unsetDefault: (a: FundAccount) => postJson("finance/erp/account/cancelAccountDefault", a),
  archive: (a: FundAccount) => postJson("finance/erp/account/updateAccountDelete", a),
  archived: () => getJson("finance/erp/account/findAccountArchiveAll").then(arrayOf<FundAccount>),
  restore: (id: string) => postJson("finance/erp/account/recoverAccountDelete", { id }),
  saveMethodOrder: (methods: PaymentMethod[]) => postJson("finance/erp/account/savePaymethodIndex", methods),
  paymentAccounts: (paymethod: string) =>
    getJson("finance/erp/account/getPaymentAccount", { paymethod }).then(
      arrayOf<{ id: string; name: string; isdefault?: boolean }>,
    ),
};

export const feeItemApi = {
  list: () => getJson("finance/erp/project/getProject").then(arrayOf<FeeItem>),
  rename: (id: string, name: string) => getJson("finance/erp/project/updateProject", { id, name }),
  add: (name: string) =>
    getJson("finance/erp/project/saveProject", { name }).then((r) => {
      if (r && typeof r === "object" && "id" in r) return String((r as { id: unknown }).id ?? "");
      if (typeof r === "string" || typeof r === "number") return String(r);
      return "";
    }),
  remove: (id: string) => getJson("finance/erp/project/delProject", { id }),
};
