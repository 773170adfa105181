/** The calls of the chart of subjects, accounting periods and auxiliary accounting pages. */
import {
  deleteJson,
  detailFrom,
  exportFileName,
  getJson,
  listFrom,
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

export const subjectsApi = {
  /** The subjects that match the filter (the answer's `data`, or the answer itself). */
  list: async (query: Rec) =>
    listFrom<Rec>(await getJson("finance/accounting/subjects/list", queryOf(query)), ["data"]),
  detail: async (subjectId: unknown) => detailFrom(await getJson(`finance/accounting/subjects/${id(subjectId)}`)),
  create: (body: Rec) => postJson("finance/accounting/subjects", body),
  update: (body: Rec) => putJson("finance/accounting/subjects", body),
  remove: (subjectId: unknown) => deleteJson(`finance/accounting/subjects/${id(subjectId)}`),
  initStandard: () => getJson("finance/accounting/subjects/init/current"),
};

export const periodsApi = {
  list: async () =>
    listFrom<Rec>(await getJson("finance/accounting/periods/list", { pageNum: 1, pageSize: 1000 }), ["rows", "data"]),
  detail: async (periodId: unknown) => detailFrom(await getJson(`finance/accounting/periods/${id(periodId)}`)),
  create: (body: Rec) => postJson("finance/accounting/periods", body),
  update: (body: Rec) => putJson("finance/accounting/periods", body),
  remove: (periodId: unknown) => deleteJson(`finance/accounting/periods/${id(periodId)}`),
  close: (period: string) => getJson("finance/accounting/periods/closing", { period }),
  reopen: (period: string, reason: string) => getJson("finance/accounting/periods/unclosing", { period, reason }),
  initByYear: (year: number) => getJson("finance/accounting/periods/initByYear", { year }),
  exportAll: () => postForDownload("finance/accounting/periods/export", {}, "fin-accounting-periods.xlsx"),
};

export const auxiliaryApi = {
  /** Every type that matches the filter, in one answer. */
  types: async (filters: Rec) =>
    listFrom<Rec>(
      await getJson("finance/accounting/auxiliary-types/list", { pageNum: 1, pageSize: 1000, ...queryOf(filters) }),
      ["rows", "data"],
    ),
  type: async (typeId: unknown) => detailFrom(await getJson(`finance/accounting/auxiliary-types/${id(typeId)}`)),
  createType: (body: Rec) => postJson("finance/accounting/auxiliary-types", body),
  updateType: (body: Rec) => putJson("finance/accounting/auxiliary-types", body),
  removeType: (typeId: unknown) => deleteJson(`finance/accounting/auxiliary-types/${id(typeId)}`),
  exportTypes: (filters: Rec) =>
    postForDownload("finance/accounting/auxiliary-types/export", omitEmpty(filters), exportFileName("辅助核算类别")),

  /** One page of the items of a type. */
  items: async (query: Rec): Promise<Page<Rec>> =>
    pageFrom<Rec>(await getJson("finance/accounting/auxiliary-items/list", queryOf(query)), ["rows", "data"]),
  item: async (itemId: unknown) => detailFrom(await getJson(`finance/accounting/auxiliary-items/${id(itemId)}`)),
  createItem: (body: Rec) => postJson("finance/accounting/auxiliary-items", body),
  updateItem: (body: Rec) => putJson("finance/accounting/auxiliary-items", body),
  removeItem: (itemId: unknown) => deleteJson(`finance/accounting/auxiliary-items/${id(itemId)}`),
  exportItems: (filters: Rec) =>
    postForDownload("finance/accounting/auxiliary-items/export", omitEmpty(filters), exportFileName("辅助核算项目")),
};
