/**
 * The exchange rate page's pure rules: whether a row has an own rate, what the
 * rate editor starts with, what a confirmed input means (set, delete, or
 * refused), the save request it sends and how the table follows it.
 */

/** One currency of a day: the published rate and the enterprise's own current rate. */
export interface RateRow {
  /** The own rate's id; empty or missing when the enterprise has none. */
  id?: string | number | null;
  symbol?: string | null;
  /** The currency code, also the row's key. */
  name: string;
  price?: unknown;
  myprice?: unknown;
  utctime?: unknown;
}

const isSet = (v: unknown) => v !== null && v !== undefined && String(v) !== "";

/** The row has an own rate when its id is a non-empty text. */
export function hasOwnRate(row: RateRow): boolean {
  return isSet(row.id);
}

/** The editor's first value: the own rate when set, else the published rate. */
export function editorStart(row: RateRow): string {
  if (isSet(row.myprice)) return String(row.myprice);
  return isSet(row.price) ? String(row.price) : "";
}

export type RateDecision = { kind: "invalid" } | { kind: "delete" } | { kind: "set"; rate: number };

/**
 * A confirmed input: with an own rate, an empty input or a number of 0 or less
 * deletes it; otherwise the input must be a number above 0.
 */
export function decideRate(row: RateRow, input: string): RateDecision {
  const v = input.trim();
  const p = Number(v);
  if (hasOwnRate(row) && (v === "" || (Number.isFinite(p) && p <= 0))) return { kind: "delete" };
  if (v === "" || !Number.isFinite(p) || p <= 0) return { kind: "invalid" };
  return { kind: "set", rate: p };
}

/** The save request: both rates are the typed rate (0 and 0 for a deletion); `id` only with an own rate. */
export function rateRequest(row: RateRow, decision: RateDecision, byday: string): Record<string, unknown> {
  const rate = decision.kind === "set" ? decision.rate : 0;
  const body: Record<string, unknown> = {};
  if (hasOwnRate(row)) body.id = row.id;
  Object.assign(body, {
    symbol: row.symbol ?? "",
    name: row.name,
    price: rate,
    myprice: rate,
    utctime: row.utctime ?? null,
    byday,
  });
  return body;
}

/**
 * The table after a save: none when the day's rates must be read again (a
 * deletion, or a first own rate, which gets its id from the server); else the
 * rows with the changed own rate in place.
 */
export function rowsAfterSave(rows: RateRow[], row: RateRow, decision: RateDecision): RateRow[] | undefined {
  if (decision.kind !== "set" || !hasOwnRate(row)) return undefined;
  return rows.map((r) => (r.name === row.name ? { ...r, myprice: decision.rate } : r));
}

const pad2 = (n: number) => String(n).padStart(2, "0");

/** Today's local date as YYYY-MM-DD. */
export function localToday(now: Date = new Date()): string {
  return `${now.getFullYear()}-${pad2(now.getMonth() + 1)}-${pad2(now.getDate())}`;
}
