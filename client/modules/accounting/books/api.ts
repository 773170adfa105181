/** The calls of the books and report pages. */
import { deleteJson, exportFileName, getJson, postForDownload, postJson, putJson } from "../../../core/api";
import { omitEmpty } from "./rules";

export interface ListAnswer<Row> {
  rows?: Row[];
  total?: number;
}

export const booksApi = {
  generalList: (body: Record<string, unknown>) =>
    postJson<ListAnswer<Record<string, unknown>>>("finance/accounting/general-ledger/listInfo", omitEmpty(body)),
  generalExport: (body: Record<string, unknown>) =>
    postForDownload("finance/accounting/general-ledger/export", omitEmpty(body), exportFileName("ledger")),
  detailList: (body: Record<string, unknown>) =>
    postJson<ListAnswer<Record<string, unknown>>>("finance/accounting/detail-ledger/listInfo", omitEmpty(body)),
  detailExport: (body: Record<string, unknown>) =>
    postForDownload("finance/accounting/detail-ledger/export", omitEmpty(body), exportFileName("ledger_detail")),
  subjects: () => getJson("finance/accounting/subjects/list"),
  periods: () => getJson("finance/accounting/periods/list"),
  balance: (period: string, subjectCode: string, amountType: string) =>
    getJson("finance/accounting/subject-balance/balance", { period, subjectCode, amountType }),
  balances: (startPeriod: string, subjectCodes: string[], amountType: string) =>
    postJson("finance/accounting/subject-balance/balances", { startPeriod, subjectCodes, amountType }),
  balanceExport: (body: Record<string, unknown>) =>
    postForDownload("finance/accounting/subject-balance/export", omitEmpty(body), exportFileName("subject_balance")),

  templates: () =>
    getJson<ListAnswer<Record<string, unknown>>>("finance/accounting/report-templates/list", {
      pageNum: 1,
      pageSize: 1000,
    }),
  createTemplate: (body: Record<string, unknown>) => postJson("finance/accounting/report-templates", body),
  updateTemplate: (body: Record<string, unknown>) => putJson("finance/accounting/report-templates", body),
  deleteTemplate: (id: unknown) => deleteJson(`finance/accounting/report-templates/${String(id)}`),
  items: (templateId: unknown) => getJson("finance/accounting/report-items/list", { templateId: String(templateId) }),
  item: (id: unknown) => getJson<Record<string, unknown>>(`finance/accounting/report-items/${String(id)}`),
  createItem: (body: Record<string, unknown>) => postJson("finance/accounting/report-items", body),
  updateItem: (body: Record<string, unknown>) => putJson("finance/accounting/report-items", body),
  deleteItem: (id: unknown) => deleteJson(`finance/accounting/report-items/${String(id)}`),
  validate: (templateCode: string, period?: string) =>
    postJson(
      `finance/accounting/report/validate?templateCode=${encodeURIComponent(templateCode)}` +
        (period ? `&period=${encodeURIComponent(period)}` : ""),
      {},
    ),
  generate: (body: Record<string, unknown>) =>
    postJson<{ items?: Record<string, unknown>[] }>("finance/accounting/report/generate", body),
};

/** Items of a template: the answer when it is an array, else data, else rows. */
export function itemsOf(answer: unknown): Record<string, unknown>[] {
  if (Array.isArray(answer)) return answer as Record<string, unknown>[];
  const a = (answer ?? {}) as Record<string, unknown>;
  if (Array.isArray(a.data)) return a.data as Record<string, unknown>[];
  if (Array.isArray(a.rows)) return a.rows as Record<string, unknown>[];
  return [];
}
