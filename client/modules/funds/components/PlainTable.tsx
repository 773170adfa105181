import type { ReactNode } from "react";

/** A column of a plain table; a null head leaves an empty header cell. */
export interface PlainColumn<R> {
  head: ReactNode | null;
  cell: (row: R, index: number) => ReactNode;
  end?: boolean;
}

/** A small table inside a dialog or a group: a header row, one row per item, an optional closing row. */
export function PlainTable<R>({
  columns,
  rows,
  rowKey,
  pad = "py-1",
  footer,
  testId,
}: {
  columns: PlainColumn<R>[];
  rows: R[];
  rowKey: (row: R, index: number) => string | number;
  /** The padding of every cell. */
  pad?: string;
  footer?: ReactNode;
  testId?: string;
}) {
  const cls = (c: PlainColumn<R>) => (c.end ? `${pad} text-right` : pad);
  return (
    <table className="w-full text-sm" data-testid={testId}>
      <thead>
        <tr className="text-left text-default-500">
          {columns.map((c, i) =>
            c.head === null ? (
              <th key={i} />
            ) : (
              <th key={i} className={cls(c)}>
                {c.head}
              </th>
            ),
          )}
        </tr>
      </thead>
      <tbody>
        {rows.map((r, ri) => (
          <tr key={rowKey(r, ri)} className="border-t border-default-100">
            {columns.map((c, i) => (
              <td key={i} className={cls(c)}>
                {c.cell(r, ri)}
              </td>
            ))}
          </tr>
        ))}
        {footer}
      </tbody>
    </table>
  );
}
