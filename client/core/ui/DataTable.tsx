import {
  Pagination,
  Spinner,
  Table,
  TableBody,
  TableCell,
  TableColumn,
  TableHeader,
  TableRow,
  type Selection,
  type SortDescriptor,
} from "@heroui/react";
import { useMemo, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { cellText, pagingInfo } from "./dataTablePaging";

export interface DataTableColumn<Row> {
  key: string;
  label: ReactNode;
  /** Pixels, or a percentage or fraction text such as "20%" or "1fr". */
  width?: number | `${number}%` | `${number}fr`;
  align?: "start" | "center" | "end";
  allowsSorting?: boolean;
  render?: (row: Row, index: number) => ReactNode;
}

export interface DataTableProps<Row extends { id: string | number }> {
  columns: DataTableColumn<Row>[];
  rows: Row[];
  loading?: boolean;
  emptyText?: ReactNode;
  ariaLabel?: string;
  selectionMode?: "none" | "single" | "multiple";
  selectedKeys?: Selection;
  onSelectionChange?: (keys: Selection) => void;
  sortDescriptor?: SortDescriptor;
  onSortChange?: (descriptor: SortDescriptor) => void;
  toolbar?: ReactNode;
  page?: number;
  pageSize?: number;
  total?: number;
  onPageChange?: (page: number) => void;
}

/** The list widget of every page: columns, rows, loading and empty states, selection, sorting and paging. */
export function DataTable<Row extends { id: string | number }>(props: DataTableProps<Row>) {
  const { t } = useTranslation("common");
  const { columns, rows, loading = false, page, pageSize, total, onPageChange } = props;
  const indexOf = useMemo(() => new Map(rows.map((r, i) => [String(r.id), i])), [rows]);
  const paged = page !== undefined && pageSize !== undefined && total !== undefined && onPageChange !== undefined;
  const paging = paged ? pagingInfo(page, pageSize, total) : undefined;

  const footer = paging ? (
    <div className="flex flex-wrap items-center justify-between gap-2 px-1">
      <span className="text-sm text-default-500" data-testid="data-table-range">
        {paging.range ? t("dataTable.rangeText", paging.range) : t("dataTable.totalZero")}
      </span>
      <Pagination
        size="sm"
        showControls
        page={page}
        total={paging.pages}
        onChange={(p) => onPageChange?.(p)}
        color="primary"
      />
    </div>
  ) : undefined;

  return (
    <div className="flex flex-col gap-3">
      {props.toolbar ? <div className="flex flex-wrap items-center gap-2">{props.toolbar}</div> : null}
      <Table
        aria-label={props.ariaLabel ?? t("dataTable.ariaLabel")}
        selectionMode={props.selectionMode ?? "none"}
        selectedKeys={props.selectedKeys}
        onSelectionChange={props.onSelectionChange}
        sortDescriptor={props.sortDescriptor}
        onSortChange={props.onSortChange}
        bottomContent={footer}
      >
        <TableHeader columns={columns}>
          {(col) => (
            <TableColumn key={col.key} align={col.align ?? "start"} width={col.width} allowsSorting={col.allowsSorting}>
              {col.label}
            </TableColumn>
          )}
        </TableHeader>
        <TableBody
          items={rows}
          isLoading={loading}
          loadingContent={
            <div className="flex items-center gap-2 text-sm text-default-500">
              <Spinner size="sm" />
              {t("dataTable.loading")}
            </div>
          }
          emptyContent={loading ? " " : (props.emptyText ?? t("dataTable.noData"))}
        >
          {(row) => (
            <TableRow key={row.id}>
              {(columnKey) => {
                const col = columns.find((c) => c.key === columnKey);
                const index = indexOf.get(String(row.id)) ?? 0;
                return (
                  <TableCell>
                    {col?.render
                      ? col.render(row, index)
                      : cellText((row as Record<string, unknown>)[String(columnKey)])}
                  </TableCell>
                );
              }}
            </TableRow>
          )}
        </TableBody>
      </Table>
    </div>
  );
}
