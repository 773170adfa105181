/** Page count and the footer's range of a paged table. */
export interface PagingInfo {
  pages: number;
  /** None when the total is 0. */
  range?: { start: number; end: number; total: number };
}

export function pagingInfo(page: number, pageSize: number, total: number): PagingInfo {
  const pages = Math.max(1, Math.ceil(total / Math.max(1, pageSize)));
  if (total === 0) return { pages };
  return { pages, range: { start: (page - 1) * pageSize + 1, end: Math.min(page * pageSize, total), total } };
}

/** A cell without its own rendering: "—" for none, text and numbers as they are, anything else as text. */
export function cellText(value: unknown): string | number {
  if (value === null || value === undefined) return "—";
  if (typeof value === "string" || typeof value === "number") return value;
  return String(value);
}
