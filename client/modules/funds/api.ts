/**
 * The funds module's calls to the Finance API server. This is the only file
 * that knows the wire's field names (acc, acct, projectid, ftype, paymeth, …):
 * every answer is turned into the records below, every request is built from
 * them, and the pages never see a wire name.
 */
import { getJson, postForDownload, postJson } from "../../core/api";
import { omitEmpty, postPage, recordOf, rowsOf } from "../../core/api/lists";

// ---------------------------------------------------------------- records

/** One row of the journal: a day's income, expense and the balance after it, in one currency. */
export interface JournalDay {
  /** The day as the server sent it; it is also the key that asks for the day's entries. */
  day: string;
  /** Over all accounts there is one row per day and currency; one account's rows are in its currency. */
  currency?: string;
  income: unknown;
  expense: unknown;
  balance: unknown;
}

export type Direction = "in" | "out";

/** One booked entry of a day. */
export interface JournalEntry {
  id: string;
  bookedAt: string;
  feeItemName: string;
  /** The document the entry belongs to; an entry without one was booked by hand and may be reversed. */
  linkedNumber?: string;
  linkedSku?: string;
  /** "in", "out", or what the server sent when it is neither. */
  direction: string;
  amount: unknown;
  settledOn?: string;
  remark?: string;
  currency?: string;
  accountName?: string;
}

/** An income/expense item that entries are booked against. */
export interface FeeItem {
  id: string;
  name: string;
  /** True for a system item; undefined when the server did not say. */
  isSystem?: boolean;
}

export interface FundAccount {
  id: string;
  name?: string;
  methodId?: string;
  methodName?: string;
  /** The default account ("default card") of its payment method. */
  isDefault?: boolean;
  /** In the account's currency. */
  balance?: unknown;
  /** Three-letter code, chosen when the account was created. */
  currency?: string;
  accountNo?: string;
  bankName?: string;
}

export interface PaymentMethod {
  id: string;
  name: string;
}

/** An account that a payment method pays from. */
export interface PayingAccount {
  id: string;
  name: string;
  isDefault: boolean;
  currency?: string;
}

/** The journal's filters; what is left empty is not sent. */
export interface JournalFilter {
  /** One account; none means all accounts. */
  account?: string;
  feeItem?: string;
  search?: string;
  from?: string;
  to?: string;
  /** Over all accounts: that currency's accounts only. */
  currency?: string;
}

export interface NewEntry {
  direction: Direction;
  feeItemId: string;
  /** The amount as typed. */
  amount: string;
  remark: string;
  /** The account booked into; the expense page books into the server's default account. */
  accountId?: string;
}

/** This month's income and expense of one currency. */
export interface MonthTotal {
  currency?: string;
  income: unknown;
  expense: unknown;
}

/** The statistics period: a year, or a month of it ("03"). */
export interface StatsQuery {
  account?: string;
  /** Over all accounts the charts cover one currency. */
  currency?: string;
  year: string;
  month?: string;
}

export interface StatsBucket {
  /** The month (year view) or day (month view) number. */
  bucket: string;
  income: unknown;
  expense: unknown;
}

export interface ExpenseSlice {
  feeItemName: string;
  expense: unknown;
}

// ---------------------------------------------------------------- wire shapes

type Wire = Record<string, unknown>;

const text = (v: unknown): string => (v === undefined || v === null ? "" : String(v));
const optText = (v: unknown): string | undefined => (v === undefined || v === null || v === "" ? undefined : String(v));
const optFlag = (v: unknown): boolean | undefined => (typeof v === "boolean" ? v : undefined);

/**
 * Records the server wants back whole (set default, delete) keep what was
 * received beside them, so that fields this client does not model go back too.
 */
const received = new WeakMap<object, Wire>();
function keep<T extends object>(record: T, wire: Wire): T {
  received.set(record, wire);
  return record;
}

const toDay = (w: Wire): JournalDay => ({
  day: text(w.createtime),
  currency: optText(w.currency),
  income: w.insum,
  expense: w.outsum,
  balance: w.balance,
});

const toEntry = (w: Wire): JournalEntry => ({
  id: text(w.id),
  bookedAt: text(w.createtime),
  feeItemName: text(w.name),
  linkedNumber: optText(w.number),
  linkedSku: optText(w.sku),
  direction: text(w.ftype),
  amount: w.amount,
  settledOn: optText(w.postdate),
  remark: optText(w.remark),
  currency: optText(w.currency),
  accountName: optText(w.accountName),
});

const toFeeItem = (w: Wire): FeeItem => ({ id: text(w.id), name: text(w.name), isSystem: optFlag(w.issys) });

const toAccount = (w: Wire): FundAccount =>
  keep(
    {
      id: text(w.id),
      name: optText(w.name),
      methodId: optText(w.paymeth),
      methodName: optText(w.paymethName),
      isDefault: w.isdefault === true,
      balance: w.balance,
      currency: optText(w.currency),
      accountNo: optText(w.accountNo),
      bankName: optText(w.bankName),
    },
    w,
  );

const toMethod = (w: Wire): PaymentMethod => keep({ id: text(w.id), name: text(w.name) }, w);

const journalFilter = (f: JournalFilter) => ({
  acc: f.account,
  project: f.feeItem,
  search: f.search,
  fromDate: f.from,
  toDate: f.to,
  currency: f.currency,
});

/**
 * The month totals of an answer: `byCurrency` when it has lines (over several
 * currencies the top-level pair is absent and must not be shown), else its one
 * figure pair.
 */
export function monthTotalsOf(answer: unknown): MonthTotal[] {
  const r = recordOf(answer);
  const line = (o: Wire): MonthTotal => ({ currency: optText(o.currency), income: o.insum, expense: o.outsum });
  const lines = rowsOf(r.byCurrency, line);
  return lines.length > 0 ? lines : [line(r)];
}

const statsQuery = (q: StatsQuery) => omitEmpty({ acc: q.account, currency: q.currency, year: q.year, month: q.month });

// ---------------------------------------------------------------- calls

export const journalApi = {
  /** The journal page pages with `page`/`limit`. */
  list: (f: JournalFilter, page: number, pageSize: number) =>
    postPage("finance/erp/journal/list", { ...journalFilter(f), page, limit: pageSize }, toDay),
  /** The expense page pages with `currentpage`/`pagesize`. */
  expenseList: (f: JournalFilter, page: number, pageSize: number) =>
    postPage(
      "finance/erp/journal/list",
      {
        ...journalFilter(f),
        currentpage: page,
        pagesize: pageSize,
      },
      toDay,
    ),
  /** The entries of `day` (a row's `day` as received) under the filter's account, fee item, search and currency. */
  entries: (day: string, f: JournalFilter) =>
    postJson(
      "finance/erp/journal/findDetailByCondition",
      omitEmpty({ createdate: day, project: f.feeItem, search: f.search, acc: f.account, currency: f.currency }),
    ).then((answer) => rowsOf(answer, toEntry)),
  reverse: (entryId: string) => getJson("finance/erp/journal/cancel", { id: entryId }),
  book: (e: NewEntry) =>
    postJson("finance/erp/journal/save", {
      ftype: e.direction,
      projectid: e.feeItemId,
      amount: e.amount,
      ...(e.accountId === undefined ? {} : { acct: e.accountId }),
      remark: e.remark,
    }),
  export: (f: JournalFilter, fileName: string) =>
    postForDownload("finance/erp/journal/downExcelDate", omitEmpty(journalFilter(f)), fileName),
  /** This month's income and expense: one line per currency (one account: its currency's line). */
  monthTotals: (account?: string) =>
    postJson("finance/erp/journal/outinsum", omitEmpty({ acc: account })).then(monthTotalsOf),
  /** Income and expense per bucket, in the server's bucket order; anything but an object gives none. */
  lineData: (q: StatsQuery) =>
    getJson("finance/erp/journal/getLineData", statsQuery(q)).then((answer): StatsBucket[] =>
      Object.entries(recordOf(answer)).map(([bucket, v]) => ({
        bucket,
        income: recordOf(v).rec,
        expense: recordOf(v).pay,
      })),
    ),
  pieData: (q: StatsQuery) =>
    getJson("finance/erp/journal/getPieData", statsQuery(q)).then((answer) =>
      rowsOf(answer, (w): ExpenseSlice => ({ feeItemName: text(w.name), expense: w.pay })),
    ),
};

export const accountApi = {
  methods: () => getJson("finance/erp/account/getPaymentMethod").then((answer) => rowsOf(answer, toMethod)),
  accounts: () => getJson("finance/erp/account/getAccountAll").then((answer) => rowsOf(answer, toAccount)),
  /** The fee items entries are booked against. */
  feeItems: () => getJson("finance/erp/account/getProject").then((answer) => rowsOf(answer, toFeeItem)),
  add: (name: string, methodId: string, currency: string) =>
    postJson("finance/erp/account/saveAccount", { name, paymeth: methodId, currency }),
  rename: (id: string, name: string, methodId: string | undefined) =>
    postJson("finance/erp/account/updateAccountName", { id, name, paymeth: methodId }),
  setDefault: (a: FundAccount) => postJson("finance/erp/account/updateAccountDefault", accountWire(a)),
  unsetDefault: (a: FundAccount) => postJson("finance/erp/account/cancelAccountDefault", accountWire(a)),
  archive: (a: FundAccount) => postJson("finance/erp/account/updateAccountDelete", accountWire(a)),
  archived: () => getJson("finance/erp/account/findAccountArchiveAll").then((answer) => rowsOf(answer, toAccount)),
  restore: (id: string) => postJson("finance/erp/account/recoverAccountDelete", { id }),
  /** The methods in their new order: each as received, numbered 1..n. */
  saveMethodOrder: (methods: PaymentMethod[]) =>
    postJson(
      "finance/erp/account/savePaymethodIndex",
      methods.map((m, i) => ({ ...(received.get(m) ?? { id: m.id, name: m.name }), findex: i + 1 })),
    ),
  payingAccounts: (methodId: string) =>
    getJson("finance/erp/account/getPaymentAccount", { paymethod: methodId }).then((answer) =>
      rowsOf(answer, (w): PayingAccount => ({
        id: text(w.id),
        name: text(w.name),
        isDefault: w.isdefault === true,
        currency: optText(w.currency),
      })),
    ),
};

/** The account as the server sent it (the whole record goes back). */
function accountWire(a: FundAccount): Wire {
  return (
    received.get(a) ?? {
      id: a.id,
      name: a.name,
      paymeth: a.methodId,
      paymethName: a.methodName,
      isdefault: a.isDefault,
      balance: a.balance,
      currency: a.currency,
    }
  );
}

/** The enterprise's fee items (the expense page and the fee item editors). */
export const feeItemApi = {
  list: () => getJson("finance/erp/project/getProject").then((answer) => rowsOf(answer, toFeeItem)),
  rename: (id: string, name: string) => getJson("finance/erp/project/updateProject", { id, name }),
  /** Resolves the new item's id, or "" when none came back. */
  add: (name: string) =>
    getJson("finance/erp/project/saveProject", { name }).then((r) => {
      if (typeof r === "string" || typeof r === "number") return String(r);
      return text(recordOf(r).id);
    }),
  remove: (id: string) => getJson("finance/erp/project/delProject", { id }),
};

// ---------------------------------------------------------------- payment forms

/** 0 pending review, 1 reviewed and pending payment, 2 completed, 3 rejected. */
export type PaymentStatus = number | undefined;

export interface PaymentForm {
  id: string;
  number: string;
  /** The purchase order it pays. */
  linkedNumber?: string;
  methodName?: string;
  status: PaymentStatus;
  amount: unknown;
  currency?: string;
  applicant?: string;
  appliedAt?: string;
  reviewer?: string;
  reviewedAt?: string;
  paidAt?: string;
  remark?: string;
}

export interface PaymentFormDetail extends PaymentForm {
  productImage?: string;
  productName?: string;
  sku?: string;
}

export interface PaymentLine {
  id: string;
  feeItemName?: string;
  amount: unknown;
  at?: string;
}

/** A line of the batch payment list. */
export interface LineToPay {
  productImage?: string;
  productName?: string;
  sku?: string;
  number?: string;
  linkedNumber?: string;
  applicant?: string;
  requestedAt?: string;
  feeItemName?: string;
  amount: unknown;
  methodName?: string;
  currency?: string;
}

/** The list filters of both payment pages; what is left empty is not sent. */
export interface PaymentFormFilter {
  /** The state tab; none for All. */
  status?: string;
  methodId?: string;
  /** "0" application date, "1" estimated payment date, "2" actual payment date (request page only, always sent). */
  dateType?: string;
  from?: string;
  to?: string;
  /** "order" (the form's number) or "purchase" (the linked number). */
  searchBy: "order" | "purchase";
  search?: string;
  remark?: string;
}

const toForm = (w: Wire): PaymentForm => ({
  id: text(w.id),
  number: text(w.number),
  linkedNumber: optText(w.purnumber),
  methodName: optText(w.paymethod),
  status: typeof w.auditstatus === "number" ? w.auditstatus : undefined,
  amount: w.price,
  currency: optText(w.currency),
  applicant: optText(w.creatorname),
  appliedAt: optText(w.createtime),
  reviewer: optText(w.auditorname),
  reviewedAt: optText(w.audittime),
  paidAt: optText(w.paytime),
  remark: optText(w.remark),
});

export const paymentFormApi = {
  list: (f: PaymentFormFilter, page: number, pageSize: number) =>
    postPage(
      "finance/erp/payment-form/list",
      {
        status: f.status,
        paymethod: f.methodId,
        dateType: f.dateType,
        fromDate: f.from,
        toDate: f.to,
        searchtype: f.searchBy,
        search: f.search,
        remark: f.remark,
        page,
        limit: pageSize,
      },
      toForm,
    ),
  approve: (ids: string[]) => postJson("finance/erp/payment-form/approve", ids),
  /** Rejects a form pending review, voids one pending payment. */
  rejectOrVoid: (ids: string[]) => postJson("finance/erp/payment-form/approveReturn", ids),
  pay: (ids: string[]) => postJson("finance/erp/payment-form/paymentForm", ids),
  linesToPay: (ids: string[]) =>
    postJson("finance/erp/payment-form/getData", ids).then((answer) =>
      rowsOf(answer, (w): LineToPay => ({
        productImage: optText(w.image),
        productName: optText(w.mname),
        sku: optText(w.sku),
        number: optText(w.number),
        linkedNumber: optText(w.purnumber),
        applicant: optText(w.creatorname),
        requestedAt: optText(w.createtime),
        feeItemName: optText(w.project),
        amount: w.payprice,
        methodName: optText(w.paymethod),
        currency: optText(w.currency),
      })),
    ),
  changeMethod: (methodId: string, accountId: string, formIds: string[]) =>
    postJson("finance/erp/payment-form/updatePay", { paymethod: methodId, payacc: accountId, entryList: formIds }),
  setRemark: (id: string, remark: string) => getJson("finance/erp/payment-form/updateRemark", { id, remark }),
  /** The form (none when the answer has none) and its lines. */
  detail: (id: string) =>
    getJson("finance/erp/payment-form/getdetail", { id }).then((answer) => {
      const r = recordOf(answer);
      const w = r.form && typeof r.form === "object" ? recordOf(r.form) : undefined;
      const form: PaymentFormDetail | undefined = w && {
        ...toForm(w),
        productImage: optText(w.image),
        productName: optText(w.mname),
        sku: optText(w.sku),
      };
      const lines = rowsOf(r.paylist, (l): PaymentLine => ({
        id: text(l.id),
        feeItemName: optText(l.projectname),
        amount: l.payprice,
        at: optText(l.createdate),
      }));
      return { form, lines };
    }),
};

// ---------------------------------------------------------------- receipts and the payment pool

export type ReceiptStatus = "pending" | "confirmed" | "void" | string;

export interface Receipt {
  id: string;
  number: string;
  accountId?: string;
  accountName?: string;
  shopId?: string;
  source?: string;
  amount?: unknown;
  currency?: string;
  receiptDate?: string;
  status?: ReceiptStatus;
  settlementId?: string;
  remark?: string;
}

export interface ReceiptFilter {
  status?: string;
  source?: string;
  from?: string;
  to?: string;
  search?: string;
}

/** A receipt to save: `id` only when editing; what is empty is not sent. */
export interface ReceiptDraft {
  id?: string;
  accountId: string;
  amount: number;
  currency: string;
  receiptDate: string;
  source: string;
  shopId: string;
  settlementId: string;
  remark: string;
}

const toReceipt = (w: Wire): Receipt => ({
  id: text(w.id),
  number: text(w.number),
  accountId: optText(w.accountId),
  accountName: optText(w.accountName),
  shopId: optText(w.shopId),
  source: optText(w.source),
  amount: w.amount,
  currency: optText(w.currency),
  receiptDate: optText(w.receiptDate),
  status: optText(w.status),
  settlementId: optText(w.settlementId),
  remark: optText(w.remark),
});

export const receiptApi = {
  list: (f: ReceiptFilter, page: number, pageSize: number) =>
    postPage(
      "finance/erp/receipt/list",
      {
        status: f.status,
        source: f.source,
        fromDate: f.from,
        toDate: f.to,
        search: f.search,
        page,
        limit: pageSize,
      },
      toReceipt,
    ),
  save: (d: ReceiptDraft) => postJson("finance/erp/receipt/save", omitEmpty({ ...d })),
  confirm: (id: string) => postJson("finance/erp/receipt/confirm", { id }),
  void: (id: string) => postJson("finance/erp/receipt/void", { id }),
  /** The receipt, or none when the answer is not one. */
  detail: (id: string) =>
    getJson("finance/erp/receipt/getdetail", { id }).then((r) =>
      r && typeof r === "object" && !Array.isArray(r) ? toReceipt(r as Wire) : null,
    ),
};

export interface PoolForm {
  id: string;
  number?: string;
  linkedNumber?: string;
  methodName?: string;
  reviewedAt?: string;
  amount: unknown;
}

export interface PoolGroup {
  /** "__none__" for the forms of no supplier: such groups share their open state. */
  key: string;
  supplierName?: string;
  count: number;
  amount: unknown;
  forms: PoolForm[];
}

/** The approved, unpaid payment requests by supplier; the amounts are CNY. */
export interface PaymentPool {
  count: number;
  amount: unknown;
  suppliers: number;
  groups: PoolGroup[];
}

const count = (v: unknown) => (typeof v === "number" && Number.isFinite(v) ? v : 0);

export const paymentPoolApi = {
  list: (search: string) =>
    postJson("finance/erp/payment-pool/list", omitEmpty({ search })).then((answer): PaymentPool => {
      const r = recordOf(answer);
      const summary = recordOf(r.summary);
      return {
        count: count(summary.count),
        amount: summary.amount ?? 0,
        suppliers: count(summary.suppliers),
        groups: rowsOf(r.groups, (g) => ({
          key: optText(g.supplierId) ?? "__none__",
          supplierName: optText(g.supplierName),
          count: count(g.count),
          amount: g.amount,
          forms: rowsOf(g.forms, (f) => ({
            id: text(f.id),
            number: optText(f.number),
            linkedNumber: optText(f.purnumber),
            methodName: optText(f.paymethod),
            reviewedAt: optText(f.audittime),
            amount: f.amount,
          })),
        })),
      };
    }),
};
