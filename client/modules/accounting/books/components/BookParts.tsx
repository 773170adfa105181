/** Pieces the three books share: the direction chip, money columns, the subject filter, export and the paged book frame. */
import { Button, Chip } from "@heroui/react";
import type { ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { runAction } from "../../../../core/actions/actions";
import { formatMoney } from "../../../../core/api";
import type { PageFilter, usePagedList } from "../../../../core/hooks/usePagedList";
import { Picker } from "../../../../core/pickers/Picker";
import { DataTable, type DataTableColumn } from "../../../../core/ui/DataTable";
import { FilterBar } from "../../../../core/ui/FilterBar";
import { PageHeader } from "../../../../core/ui/PageHeader";
import type { BookRow } from "../api";
import { directionKind } from "../rules";

/** Dr / Cr / balanced chip of a balance direction; "—" without one. */
export function DirectionChip({ value }: { value: unknown }) {
  const { t } = useTranslation("ledger");
  const kind = directionKind(value);
  if (kind === "none") return <span className="text-default-400">—</span>;
  if (kind === "balanced")
    return (
      <Chip size="sm" variant="flat" color="default">
        {t("common.balanced")}
      </Chip>
    );
  return (
    <Chip size="sm" variant="flat" color={kind === "debit" ? "primary" : "warning"}>
      {kind === "debit" ? t("common.debit") : t("common.credit")}
    </Chip>
  );
}

/** A right-aligned money column of field `key`. */
export function moneyColumn<R extends { id: string }>(key: keyof R & string, label: string): DataTableColumn<R> {
  return { key, label, align: "end", render: (r) => formatMoney(r[key]) };
}

/** The subject picker that opens every book's filter row. */
export function SubjectFilter({ value, onChange }: { value?: string; onChange: (id?: string) => void }) {
  return (
    <div className="w-64">
      <Picker kind="subject" size="sm" value={value ?? null} onChange={(id) => onChange(id || undefined)} />
    </div>
  );
}

/** The export button above a book's table; a failure says the server's message or "export failed". */
export function ExportButton({ label, onExport }: { label: string; onExport: () => Promise<unknown> }) {
  const { t } = useTranslation("ledger");
  return (
    <Button
      color="warning"
      variant="flat"
      onPress={() => void runAction(onExport, { failure: t("common.exportFailed") })}
    >
      {label}
    </Button>
  );
}

/** A book read page by page (general and subsidiary ledger): title, filter row, table with export and paging. */
export function PagedBook<F extends PageFilter & { subjectId?: string }>({
  ns,
  list,
  fields,
  columns,
  onExport,
  emptyText,
}: {
  ns: "general" | "detail";
  list: ReturnType<typeof usePagedList<F, BookRow>>;
  fields: ReactNode;
  columns: DataTableColumn<BookRow>[];
  onExport: () => Promise<unknown>;
  emptyText?: ReactNode;
}) {
  const { t } = useTranslation("ledger");
  const { filter, setFilter } = list;
  return (
    <div className="p-4">
      <PageHeader title={t(`${ns}.title`)} description={t(`${ns}.description`)} />
      <FilterBar
        testId="ledger-filter"
        searchLabel={t("common.search")}
        resetLabel={t("common.reset")}
        onSearch={() => void list.search()}
        onReset={() => void list.reset()}
      >
        <SubjectFilter value={filter.subjectId} onChange={(id) => setFilter({ ...filter, subjectId: id })} />
        {fields}
      </FilterBar>
      <DataTable
        ariaLabel={t(`${ns}.ariaLabel`)}
        columns={columns}
        rows={list.rows}
        loading={list.loading}
        emptyText={emptyText}
        toolbar={<ExportButton label={t("common.export")} onExport={onExport} />}
        page={filter.pageNum}
        pageSize={filter.pageSize}
        total={list.total}
        onPageChange={(p) => void list.goto(p)}
      />
    </div>
  );
}
