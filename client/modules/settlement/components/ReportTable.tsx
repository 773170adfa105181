/** The search row and the paged table that the settlement list pages share. */
import { Button } from "@heroui/react";
import type { ReactNode } from "react";
import { DataTable, type DataTableColumn } from "../../../core/ui/DataTable";
import { SearchField } from "../../../core/ui/FilterBar";
import { PAGE_SIZE } from "../api";
import { TableSpinner } from "./StatCards";

export interface SearchRowProps {
  /** The search field's placeholder, also its accessible name. */
  placeholder: string;
  value: string;
  onChange: (value: string) => void;
  /** The search field's width class. */
  width?: string;
  queryLabel: string;
  onQuery: () => void;
  queryVariant?: "flat";
  /** Filters before the search field. */
  before?: ReactNode;
  /** Filters after the search field (before the Query button). */
  after?: ReactNode;
  /** Buttons after the Query button (a create). */
  actions?: ReactNode;
}

/** A search field with its filters and the Query button. */
export function SearchRow({
  placeholder,
  value,
  onChange,
  width = "w-64",
  queryLabel,
  onQuery,
  queryVariant,
  before,
  after,
  actions,
}: SearchRowProps) {
  return (
    <div className="mb-3 flex flex-wrap items-end gap-2">
      {before}
      <SearchField
        className={width}
        aria-label={placeholder}
        placeholder={placeholder}
        value={value}
        onValueChange={onChange}
      />
      {after}
      <Button color="primary" variant={queryVariant} onPress={onQuery}>
        {queryLabel}
      </Button>
      {actions}
    </div>
  );
}

/** Where a paged table's rows come from: its page, total, load state and page change. */
export interface Paging {
  loading: boolean;
  page: number;
  total: number;
  goto: (page: number) => void;
  /** Set while the first load runs: a spinner stands in for the table. */
  firstLoad?: boolean;
}

/** The paging of a report list (useReportList). */
export const reportPaging = (r: {
  loading: boolean;
  filter: { pageNum: number };
  total: number;
  goto: (page: number) => void;
  firstLoad: boolean;
}): Paging => ({ loading: r.loading, page: r.filter.pageNum, total: r.total, goto: r.goto, firstLoad: r.firstLoad });

/** The paging of a paged list (usePagedList). */
export const listPaging = (l: {
  loading: boolean;
  shown: { pageNum: number };
  total: number;
  goto: (page: number) => void;
}): Paging => ({ loading: l.loading, page: l.shown.pageNum, total: l.total, goto: l.goto });

export interface PagedTableProps<R extends { id: string | number }> {
  ariaLabel: string;
  emptyText: string;
  columns: DataTableColumn<R>[];
  rows: R[];
  paging: Paging;
  /** The spinner's label while the first load runs (no spinner without one). */
  loadingLabel?: string;
}

/** A table of one page of rows, PAGE_SIZE to a page. */
export function PagedTable<R extends { id: string | number }>({
  ariaLabel,
  emptyText,
  columns,
  rows,
  paging,
  loadingLabel,
}: PagedTableProps<R>) {
  if (loadingLabel !== undefined && paging.firstLoad) return <TableSpinner label={loadingLabel} />;
  return (
    <DataTable
      ariaLabel={ariaLabel}
      emptyText={emptyText}
      columns={columns}
      rows={rows}
      loading={paging.loading}
      page={paging.page}
      pageSize={PAGE_SIZE}
      total={paging.total}
      onPageChange={paging.goto}
    />
  );
}
