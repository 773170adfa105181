/** The calls of the voucher list, the voucher editor and the entries page. */
import { deleteJson, exportFileName, getJson, postForDownload, postJson, putJson } from "../../../core/api";
import { omitEmpty, type Rec } from "./rules";

const id = (v: unknown) => encodeURIComponent(String(v));

export const vouchersApi = {
  list: (query: Rec) => getJson("finance/accounting/vouchers/list", omitEmpty(query)),
  detail: (voucherId: unknown) => getJson(`finance/accounting/vouchers/${id(voucherId)}`),
  nextNo: (voucherType: string, voucherDate: string) =>
    postJson("finance/accounting/vouchers/nextVoucherNo", { voucherType, voucherDate }),
  create: (body: Rec) => postJson("finance/accounting/vouchers", body),
  update: (body: Rec) => putJson("finance/accounting/vouchers", body),
  remove: (voucherId: unknown) => deleteJson(`finance/accounting/vouchers/${id(voucherId)}`),
  approve: (ids: unknown[]) => postJson("finance/accounting/vouchers/approve", ids),
  pass: (ids: unknown[]) => postJson("finance/accounting/vouchers/passVouchers", ids),
  exportEntries: (filter: Rec, prefix: string) =>
    postForDownload("finance/accounting/entries/export", omitEmpty(filter), exportFileName(prefix)),
};

export const entriesApi = {
  list: (query: Rec) => getJson("finance/accounting/entries/list", omitEmpty(query)),
  detail: (entryId: unknown) => getJson(`finance/accounting/entries/${id(entryId)}`),
  create: (body: Rec) => postJson("finance/accounting/entries", body),
  update: (body: Rec) => putJson("finance/accounting/entries", body),
  remove: (entryId: unknown) => deleteJson(`finance/accounting/entries/${id(entryId)}`),
};

/** One page of a list answer: its rows (an empty list when missing) through `map`, and its total (0 when missing). */
export function listPage<R>(answer: unknown, map: (rows: Rec[]) => R[]): { rows: R[]; total: number } {
  const res = answer as Rec | undefined;
  const list = Array.isArray(res?.rows) ? (res.rows as Rec[]) : [];
  return { rows: map(list), total: typeof res?.total === "number" ? res.total : 0 };
}
