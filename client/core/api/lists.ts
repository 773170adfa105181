/**
 * List requests and their answers: empty filter values are left out of every
 * request, and the shapes list endpoints answer with (a bare array, `rows`,
 * `records`, `data`, `list` or `items`, with or without `total`) are read in
 * one place.
 */
import { getJson, postJson, type Query } from "./financeApi";

type Rec = Record<string, unknown>;

/** One page of a list: its rows and the number of rows of all pages. */
export interface Page<R> {
  rows: R[];
  total: number;
}

const isEmpty = (v: unknown) => v === undefined || v === null || (typeof v === "string" && v.trim() === "");

/** The values without the empty ones (undefined, null, blank text): what the user left empty is not sent. */
export function omitEmpty<T extends Record<string, unknown>>(values: T): Partial<T> {
  const out: Partial<T> = {};
  for (const [k, v] of Object.entries(values)) if (!isEmpty(v)) out[k as keyof T] = v as T[keyof T];
  return out;
}

/** A query of the values that are set: numbers and booleans as they are, anything else as its text. */
export function queryOf(values: Record<string, unknown>): Query {
  const out: Query = {};
  for (const [k, v] of Object.entries(values)) {
    if (isEmpty(v)) continue;
    out[k] = typeof v === "number" || typeof v === "boolean" ? v : String(v);
  }
  return out;
}

const LIST_FIELDS = ["rows", "records", "data", "list", "items"] as const;

/** The list of an answer: the answer when it is an array, else its first array among `fields`, else empty. */
export function listFrom<R = Record<string, unknown>>(answer: unknown, fields: readonly string[] = LIST_FIELDS): R[] {
  if (Array.isArray(answer)) return answer as R[];
  if (answer && typeof answer === "object") {
    for (const f of fields) {
      const v = (answer as Record<string, unknown>)[f];
      if (Array.isArray(v)) return v as R[];
    }
  }
  return [];
}

/** A part of an answer as a record: itself when it is an object (not an array), else an empty record. */
export function recordOf(v: unknown): Rec {
  return v && typeof v === "object" && !Array.isArray(v) ? (v as Rec) : {};
}

/**
 * The list of an answer (see `listFrom`), each row read by `to`; a row that is
 * not an object is read as an empty record, so a malformed row gives empty
 * fields rather than a crash.
 */
export function rowsOf<R>(answer: unknown, to: (row: Rec) => R, fields?: readonly string[]): R[] {
  return listFrom<unknown>(answer, fields).map((row) => to(recordOf(row)));
}

/**
 * One page of an answer: its list (see `listFrom`) and `total` when that is a
 * number or a numeric text; without one, the length of the list.
 */
export function pageFrom<R = Record<string, unknown>>(answer: unknown, fields?: readonly string[]): Page<R> {
  const rows = listFrom<R>(answer, fields);
  const raw =
    answer && typeof answer === "object" && !Array.isArray(answer) ? (answer as { total?: unknown }).total : undefined;
  const total = typeof raw === "number" || (typeof raw === "string" && raw.trim() !== "") ? Number(raw) : NaN;
  return { rows, total: Number.isFinite(total) && total >= 0 ? total : rows.length };
}

/** A detail answer: its `data` object when it has one, else the answer itself, else an empty record. */
export function detailFrom<R extends Record<string, unknown> = Record<string, unknown>>(answer: unknown): R {
  if (answer && typeof answer === "object" && !Array.isArray(answer)) {
    const data = (answer as Record<string, unknown>).data;
    if (data && typeof data === "object" && !Array.isArray(data)) return data as R;
    return answer as R;
  }
  return {} as R;
}

/** One page of an answer, its rows read by `to` when given (see `rowsOf`). */
function readPage<R>(answer: unknown, to?: (row: Rec) => R): Page<R> {
  if (!to) return pageFrom<R>(answer);
  const page = pageFrom<unknown>(answer);
  return { rows: rowsOf(page.rows, to), total: page.total };
}

/** GETs one page of a list with the set values of `query`; `to` reads each row into the module's record. */
export async function getPage<R = Rec>(path: string, query: Rec, to?: (row: Rec) => R): Promise<Page<R>> {
  return readPage(await getJson(path, queryOf(query)), to);
}

/** POSTs the set values of `body` and reads one page of a list; `to` reads each row into the module's record. */
export async function postPage<R = Rec>(path: string, body: Rec, to?: (row: Rec) => R): Promise<Page<R>> {
  return readPage(await postJson(path, omitEmpty(body)), to);
}
