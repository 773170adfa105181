/** The calls of the books and report pages; the only file that knows their wire fields. */
import {
  deleteJson,
  exportFileName,
  getJson,
  listFrom,
  omitEmpty,
  pageFrom,
  postForDownload,
  postJson,
  putJson,
  type Page,
} from "../../../core/api";

type Rec = Record<string, unknown>;

/** A book line keyed by its id field, or "row-" and its index on the page. */
export type BookRow = Rec & { id: string };

const keyed = (page: Page<Rec>, idKey: string): Page<BookRow> => ({
  rows: page.rows.map((r, i) => ({ ...r, id: String(r[idKey] ?? `row-${i}`) })),
  total: page.total,
});

export interface GeneralLedgerFilter {
  pageNum: number;
  pageSize: number;
  subjectId?: string;
  period: string;
  createdTime: string;
  updatedTime: string;
}

export interface DetailLedgerFilter {
  pageNum: number;
  pageSize: number;
  subjectId?: string;
  voucherDate: string;
  voucherNo: string;
  summary: string;
  createdTime: string;
}

export const booksApi = {
  generalPage: async (f: GeneralLedgerFilter) =>
    keyed(pageFrom(await postJson("finance/accounting/general-ledger/listInfo", omitEmpty({ ...f }))), "ledgerId"),
  generalExport: (f: Pick<GeneralLedgerFilter, "subjectId" | "period">) =>
    postForDownload("finance/accounting/general-ledger/export", omitEmpty({ ...f }), exportFileName("ledger")),
  detailPage: async (f: DetailLedgerFilter) =>
    keyed(pageFrom(await postJson("finance/accounting/detail-ledger/listInfo", omitEmpty({ ...f }))), "detailId"),
  detailExport: (f: Pick<DetailLedgerFilter, "subjectId" | "voucherNo" | "summary">) =>
    postForDownload("finance/accounting/detail-ledger/export", omitEmpty({ ...f }), exportFileName("ledger_detail")),

  subjects: async () => listFrom(await getJson("finance/accounting/subjects/list")),
  periods: async () => listFrom(await getJson("finance/accounting/periods/list")),
  balance: (period: string, subjectCode: string, amountType: string) =>
    getJson("finance/accounting/subject-balance/balance", { period, subjectCode, amountType }),
  balances: (startPeriod: string, subjectCodes: string[], amountType: string) =>
    postJson("finance/accounting/subject-balance/balances", { startPeriod, subjectCodes, amountType }),
  balanceExport: (f: { subjectId?: string; periodId?: string }) =>
    postForDownload("finance/accounting/subject-balance/export", omitEmpty(f), exportFileName("subject_balance")),

  templates: async () =>
    listFrom(await getJson("finance/accounting/report-templates/list", { pageNum: 1, pageSize: 1000 }), ["rows"]),
  createTemplate: (body: Rec) => postJson("finance/accounting/report-templates", body),
  updateTemplate: (body: Rec) => putJson("finance/accounting/report-templates", body),
  deleteTemplate: (id: unknown) => deleteJson(`finance/accounting/report-templates/${encodeURIComponent(String(id))}`),
  /** Items of a template: the answer when it is an array, else data, else rows. */
  items: async (templateId: unknown) =>
    listFrom(await getJson("finance/accounting/report-items/list", { templateId: String(templateId) }), [
      "data",
      "rows",
    ]),
  item: async (id: unknown) =>
    ((await getJson<Rec>(`finance/accounting/report-items/${encodeURIComponent(String(id))}`)) ?? {}) as Rec,
  createItem: (body: Rec) => postJson("finance/accounting/report-items", body),
  updateItem: (body: Rec) => putJson("finance/accounting/report-items", body),
  deleteItem: (id: unknown) => deleteJson(`finance/accounting/report-items/${encodeURIComponent(String(id))}`),
  validate: (templateCode: string, period?: string) =>
    postJson(
      `finance/accounting/report/validate?templateCode=${encodeURIComponent(templateCode)}` +
        (period ? `&period=${encodeURIComponent(period)}` : ""),
      {},
    ),
  /** The lines of a generated report (`items`, missing = none). */
  generate: async (body: Rec) => listFrom(await postJson("finance/accounting/report/generate", body), ["items"]),
};
