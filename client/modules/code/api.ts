/**
 * The coding engine's calls to the Finance API server: the six calls every
 * administration table answers under its base path, the rollback of a rule
 * version, and the four calls of code generation.
 */
import { deleteJson, getJson, postForDownload, postJson, putJson } from "../../core/api";
import { detailFrom, omitEmpty, queryOf } from "../../core/api/lists";
import { exportFileName } from "../../core/api/saveFile";
import type { EntityDef } from "./definitions";
import {
  exportPrefixOf,
  generatedCodeOf,
  idsPath,
  readList,
  toGenParam,
  toGenRule,
  type CodeRecord,
  type GenParam,
  type GenRule,
  type ListPage,
} from "./rules";

export const PAGE_SIZE = 10;

/** The calls of one administration table. */
export function entityApi(def: Pick<EntityDef, "basePath" | "exportPrefix">) {
  const base = def.basePath;
  return {
    /** One page with the applied filters that are set. */
    list: async (pageNum: number, filters: Record<string, string>): Promise<ListPage> =>
      readList<CodeRecord>(await getJson(`${base}/list`, queryOf({ pageNum, pageSize: PAGE_SIZE, ...filters }))),
    detail: async (id: unknown): Promise<CodeRecord> =>
      detailFrom<CodeRecord>(await getJson(`${base}/${encodeURIComponent(String(id))}`)),
    create: (body: Record<string, unknown>) => postJson(base, body),
    update: (body: Record<string, unknown>) => putJson(base, body),
    remove: (ids: readonly unknown[]) => deleteJson(`${base}/${idsPath(ids)}`),
    /** The filtered table as a workbook, saved as prefix_<epoch ms>.xlsx. */
    exportFile: (filters: Record<string, string>) =>
      postForDownload(`${base}/export`, omitEmpty(filters), exportFileName(exportPrefixOf(def))),
  };
}

/** Rolls the version's rule back to the version's snapshot. */
export function rollbackVersion(id: unknown) {
  return postJson(`finance/code/rule-version/rollback/${encodeURIComponent(String(id))}`, { id });
}

export const generateApi = {
  rules: async (): Promise<GenRule[]> =>
    readList<Record<string, unknown>>(await getJson("finance/code/generate/rules")).rows.map(toGenRule),
  params: async (ruleCode: string): Promise<GenParam[]> =>
    readList<Record<string, unknown>>(
      await getJson("finance/code/rule-param/list", { ruleCode, pageSize: 200 }),
    ).rows.map(toGenParam),
  generate: async (body: Record<string, unknown>) =>
    generatedCodeOf(await postJson("finance/code/generate/generate", body)),
  /** The whole history, of one rule when its code is given. */
  history: async (ruleCode?: string): Promise<CodeRecord[]> =>
    readList<CodeRecord>(await getJson("finance/code/generate/history", queryOf({ ruleCode }))).rows,
};
