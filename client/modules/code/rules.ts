/**
 * The pure rules of the coding engine's pages: how a list answer is read, what
 * counts as a true `required`, how a record dialog starts, is checked and is
 * sent, the export's file name, and the checks and values of code generation.
 */
import { OPTION_LISTS, type EntityDef, type FieldDef, type OptionList } from "./definitions";

/** A record of one of the tables, as the server sent it. */
export type CodeRecord = Record<string, unknown> & { id?: unknown };

export interface ListPage<R = CodeRecord> {
  rows: R[];
  total: number;
}

const asRecord = (v: unknown): Record<string, unknown> | undefined =>
  v !== null && typeof v === "object" && !Array.isArray(v) ? (v as Record<string, unknown>) : undefined;

/** `total` when it is a number (or a numeric text), else the row count. */
function totalOr(raw: unknown, count: number): number {
  const n = typeof raw === "number" ? raw : typeof raw === "string" && raw.trim() !== "" ? Number(raw) : NaN;
  return Number.isFinite(n) && n >= 0 ? n : count;
}

/**
 * A list answer: a bare array; an object with a `rows` array (and `total`);
 * else the first of `data`, `list`, `items`, `result` that is an array, or an
 * object holding a `rows` array (and its `total`); otherwise nothing.
 */
export function readList<R = CodeRecord>(answer: unknown): ListPage<R> {
  if (Array.isArray(answer)) return { rows: answer as R[], total: answer.length };
  const obj = asRecord(answer);
  if (!obj) return { rows: [], total: 0 };
  if (Array.isArray(obj.rows)) return { rows: obj.rows as R[], total: totalOr(obj.total, obj.rows.length) };
  for (const key of ["data", "list", "items", "result"]) {
    const v = obj[key];
    if (Array.isArray(v)) return { rows: v as R[], total: v.length };
    const inner = asRecord(v);
    if (inner && Array.isArray(inner.rows))
      return { rows: inner.rows as R[], total: totalOr(inner.total, inner.rows.length) };
  }
  return { rows: [], total: 0 };
}

/** Truth of a `required` value: a boolean itself, a number not 0, the text "1" or "true" in any case. */
export function isTrue(value: unknown): boolean {
  if (typeof value === "boolean") return value;
  if (typeof value === "number") return value !== 0;
  if (typeof value === "string") {
    const v = value.trim().toLowerCase();
    return v === "1" || v === "true";
  }
  return false;
}

/** The text key of a coded value in its option list; none when the list lacks it (the raw value shows). */
export function optionKey(list: OptionList, value: unknown): string | undefined {
  const v = value === null || value === undefined ? "" : String(value);
  return (OPTION_LISTS[list] as readonly string[]).includes(v) ? `options.${list}.${v}` : undefined;
}

/** The chip colour of an audit operation. */
export function operationColor(value: unknown): "success" | "primary" | "warning" | "danger" | "default" {
  switch (String(value ?? "")) {
    case "CREATE":
    case "ENABLE":
      return "success";
    case "UPDATE":
      return "primary";
    case "DISABLE":
      return "warning";
    case "DELETE":
      return "danger";
    default:
      return "default";
  }
}

/** The values of a record dialog, as texts. */
export type FormValues = Record<string, string>;

/** A new record: the page's defaults, every other field empty. */
export function newForm(def: EntityDef): FormValues {
  const form: FormValues = {};
  for (const f of def.fields) form[f.key] = def.defaults[f.key] ?? "";
  return form;
}

/** Yes/no selects hold "1" or "0" whatever form of truth the record carries. */
const isFlag = (f: FieldDef) => f.options === "required" || f.options === "yesNo";

/** The dialog's values from a record: every field's text, empty when missing. */
export function formFromRecord(def: EntityDef, record: Record<string, unknown>): FormValues {
  const form: FormValues = {};
  for (const f of def.fields) {
    const v = record[f.key];
    if (v === null || v === undefined) form[f.key] = "";
    else if (isFlag(f)) form[f.key] = isTrue(v) ? "1" : "0";
    else if (typeof v === "object") form[f.key] = JSON.stringify(v);
    else form[f.key] = String(v);
  }
  return form;
}

const blank = (v: string | undefined) => v === undefined || v.trim() === "";

/** The first required field left empty, in the order of the form; none when all are filled. */
export function firstMissing(def: EntityDef, form: FormValues): FieldDef | undefined {
  return def.fields.find((f) => f.required && blank(form[f.key]));
}

/**
 * What Create and Update send: every field of the form, an empty text as null,
 * a number field as its number when it reads as one; `id` when editing.
 */
export function formBody(def: EntityDef, form: FormValues, id?: unknown): Record<string, unknown> {
  const body: Record<string, unknown> = {};
  for (const f of def.fields) {
    const v = form[f.key];
    if (blank(v)) body[f.key] = null;
    else if (f.kind === "number" && Number.isFinite(Number(v))) body[f.key] = Number(v);
    else body[f.key] = v;
  }
  if (id !== undefined && id !== null && id !== "") body.id = id;
  return body;
}

/** The path piece of the ids to delete: each encoded, joined by ",". */
export function idsPath(ids: readonly unknown[]): string {
  return ids.map((id) => encodeURIComponent(String(id))).join(",");
}

/** The export's file-name prefix: the page's, else the base path's last segment, else "export". */
export function exportPrefixOf(def: Pick<EntityDef, "exportPrefix" | "basePath">): string {
  if (def.exportPrefix) return def.exportPrefix;
  const last = def.basePath.split("/").filter(Boolean).pop();
  return last || "export";
}

/** The version a rollback names: the row's `version`, else its id. */
export function versionNo(row: Record<string, unknown>): string {
  const v = row.version;
  return v === null || v === undefined || v === "" ? String(row.id ?? "") : String(v);
}

// ------------------------------------------------------------ generation

/** A rule as offered for generation. */
export interface GenRule {
  id: string;
  ruleCode: string;
  ruleName: string;
  businessType: string;
}

/** A parameter of a rule: its key, default and type, and whether it must be filled. */
export interface GenParam {
  id: string;
  key: string;
  defaultValue: string;
  type: string;
  required: boolean;
}

const text = (v: unknown) => (v === null || v === undefined ? "" : String(v));

export function toGenRule(r: Record<string, unknown>): GenRule {
  return { id: text(r.id), ruleCode: text(r.ruleCode), ruleName: text(r.ruleName), businessType: text(r.businessType) };
}

export function toGenParam(r: Record<string, unknown>): GenParam {
  return {
    id: text(r.id),
    key: text(r.paramKey),
    defaultValue: text(r.paramValue),
    type: text(r.paramType),
    required: isTrue(r.required),
  };
}

/** The code a rule is asked for by: its `ruleCode`, else its id. */
export const requestCode = (rule: GenRule) => rule.ruleCode || rule.id;

/** The option text of a rule: its name, else its code, else its id. */
export const ruleTitle = (rule: GenRule) => rule.ruleName || rule.ruleCode || rule.id;

/** The line beneath a rule's option: its code, and " · " and the business type when there is one. */
export const ruleSubtitle = (rule: GenRule) =>
  rule.businessType ? `${rule.ruleCode} · ${rule.businessType}` : rule.ruleCode;

/** Every parameter with a key at its default. */
export function defaultValues(params: readonly GenParam[]): Record<string, string> {
  const values: Record<string, string> = {};
  for (const p of params) if (p.key) values[p.key] = p.defaultValue;
  return values;
}

export interface GenForm {
  rule?: GenRule;
  businessType: string;
  businessName: string;
  parentCode: string;
  params: readonly GenParam[];
  values: Record<string, string>;
}

/** Why a generation may not be sent: the text key and its values; none when it may. */
export type GenProblem = { key: string; values?: Record<string, string> };

export function generationProblem(form: GenForm): GenProblem | undefined {
  if (!form.rule) return { key: "generate.validate.ruleRequired" };
  if (form.businessType.trim() === "") return { key: "generate.validate.businessTypeRequired" };
  if (form.businessName.trim() === "") return { key: "generate.validate.businessNameRequired" };
  const missing = form.params.find((p) => p.key && p.required && (form.values[p.key] ?? "").trim() === "");
  if (missing) return { key: "generate.validate.paramRequired", values: { name: missing.key } };
  return undefined;
}

/** What Generate sends for a rule that is chosen. */
export function generationBody(rule: GenRule, form: Omit<GenForm, "rule">) {
  const params: Record<string, string> = {};
  for (const p of form.params) if (p.key) params[p.key] = form.values[p.key] ?? "";
  const parent = form.parentCode.trim();
  return {
    ruleCode: requestCode(rule),
    ruleId: rule.id,
    businessType: form.businessType.trim(),
    businessName: form.businessName.trim(),
    parentCode: parent === "" ? null : parent,
    params,
    customParams: JSON.stringify(params),
  };
}

/** The code of a Generate answer (`generatedCode`, else `code`), or the answer's message when it has none. */
export function generatedCodeOf(answer: unknown): { code?: string; message?: string } {
  const obj = asRecord(answer);
  if (!obj) return {};
  for (const key of ["generatedCode", "code"]) {
    const v = obj[key];
    if ((typeof v === "string" && v !== "") || typeof v === "number") return { code: String(v) };
  }
  return typeof obj.message === "string" && obj.message !== "" ? { message: obj.message } : {};
}

export const HISTORY_PAGE_SIZE = 10;

/** Rows (page − 1) × size up to page × size of the whole history. */
export function historySlice<R>(rows: readonly R[], page: number, size = HISTORY_PAGE_SIZE): R[] {
  return rows.slice((page - 1) * size, page * size);
}
