/** The calls of the voucher list, the voucher editor and the entries page; the only file that knows their wire fields. */
import {
  deleteJson,
  detailFrom,
  exportFileName,
  getJson,
  omitEmpty,
  pageFrom,
  postForDownload,
  postJson,
  putJson,
  queryOf,
  type Page,
} from "../../../core/api";
import type { Rec } from "./rules";

const id = (v: unknown) => encodeURIComponent(String(v));

export const vouchersApi = {
  /** One page of vouchers, each with its `entries`. */
  list: async (query: Rec): Promise<Page<Rec>> =>
    pageFrom(await getJson("finance/accounting/vouchers/list", queryOf(query)), ["rows"]),
  detail: async (voucherId: unknown) => detailFrom(await getJson(`finance/accounting/vouchers/${id(voucherId)}`)),
  /** The next free number of a type on a date: `voucherNo`, else `msg`, else empty. */
  nextNo: async (voucherType: string, voucherDate: string) => {
    const res = (await postJson("finance/accounting/vouchers/nextVoucherNo", { voucherType, voucherDate })) as
      Rec | undefined;
    return String(res?.voucherNo ?? res?.msg ?? "");
  },
  create: (body: Rec) => postJson("finance/accounting/vouchers", body),
  update: (body: Rec) => putJson("finance/accounting/vouchers", body),
  remove: (voucherId: unknown) => deleteJson(`finance/accounting/vouchers/${id(voucherId)}`),
  approve: (ids: unknown[]) => postJson("finance/accounting/vouchers/approve", ids),
  pass: (ids: unknown[]) => postJson("finance/accounting/vouchers/passVouchers", ids),
  exportEntries: (filter: Rec, prefix: string) =>
    postForDownload("finance/accounting/entries/export", omitEmpty(filter), exportFileName(prefix)),
};

export const entriesApi = {
  /** One page of entry lines, each keyed by its `entryId`. */
  list: async (query: Rec): Promise<Page<Rec & { id: string }>> => {
    const page = pageFrom(await getJson("finance/accounting/entries/list", queryOf(query)), ["rows"]);
    return { rows: page.rows.map((r) => ({ ...r, id: String(r.entryId ?? "") })), total: page.total };
  },
  detail: async (entryId: unknown) => detailFrom(await getJson(`finance/accounting/entries/${id(entryId)}`)),
  create: (body: Rec) => postJson("finance/accounting/entries", body),
  update: (body: Rec) => putJson("finance/accounting/entries", body),
  remove: (entryId: unknown) => deleteJson(`finance/accounting/entries/${id(entryId)}`),
};
