/**
 * "/accounting/ledger/detail": the subsidiary ledger of one subject, entry by
 * entry with its running balance. Without a subject there is no running
 * balance to show: the page asks for one instead of showing an empty table.
 */
import { Input } from "@heroui/react";
import { useTranslation } from "react-i18next";
import { formatDate, formatDateTime, type Page } from "../../../core/api";
import { usePagedList } from "../../../core/hooks/usePagedList";
import type { DataTableColumn } from "../../../core/ui/DataTable";
import { booksApi, type BookRow, type DetailLedgerFilter } from "./api";
import { DirectionChip, moneyColumn, PagedBook } from "./components/BookParts";
import { voucherNoText } from "./rules";

const START: DetailLedgerFilter = {
  pageNum: 1,
  pageSize: 10,
  voucherDate: "",
  voucherNo: "",
  summary: "",
  createdTime: "",
};

const NO_LINES: Page<BookRow> = { rows: [], total: 0 };
const detailPage = (f: DetailLedgerFilter) => (f.subjectId ? booksApi.detailPage(f) : Promise.resolve(NO_LINES));

export function DetailLedgerPage() {
  const { t } = useTranslation("ledger");
  const list = usePagedList({ start: START, fetchPage: detailPage, failText: t("detail.loadFailed") });
  const { filter, setFilter } = list;

  const columns: DataTableColumn<BookRow>[] = [
    {
      key: "voucherDate",
      label: t("detail.col.voucherDate"),
      align: "center",
      render: (r) => formatDate(r.voucherDate),
    },
    {
      key: "voucherNo",
      label: t("detail.col.voucherNo"),
      align: "center",
      render: (r) => voucherNoText(r.voucherType, r.voucherNo),
    },
    { key: "summary", label: t("detail.col.summary") },
    moneyColumn("debitAmount", t("detail.col.debitAmount")),
    moneyColumn("creditAmount", t("detail.col.creditAmount")),
    moneyColumn("balance", t("detail.col.balance")),
    {
      key: "balanceDirection",
      label: t("detail.col.balanceDirection"),
      align: "center",
      render: (r) => <DirectionChip value={r.balanceDirection} />,
    },
    { key: "createdTime", label: t("detail.col.createdTime"), render: (r) => formatDateTime(r.createdTime) },
  ];

  const dateField = (key: "voucherDate" | "createdTime") => (
    <Input
      size="sm"
      type="date"
      className="w-44"
      label={t(`detail.${key}`)}
      value={filter[key]}
      onValueChange={(v) => setFilter({ ...filter, [key]: v })}
    />
  );
  const textField = (key: "voucherNo" | "summary", className: string) => (
    <Input
      size="sm"
      className={className}
      label={t(`detail.${key}`)}
      placeholder={t(`detail.${key}Placeholder`)}
      value={filter[key]}
      onValueChange={(v) => setFilter({ ...filter, [key]: v })}
    />
  );

  return (
    <PagedBook
      ns="detail"
      list={list}
      columns={columns}
      emptyText={list.shown.subjectId ? undefined : t("detail.pickSubject")}
      onExport={() =>
        booksApi.detailExport({ subjectId: filter.subjectId, voucherNo: filter.voucherNo, summary: filter.summary })
      }
      fields={
        <>
          {dateField("voucherDate")}
          {textField("voucherNo", "w-44")}
          {textField("summary", "w-48")}
          {dateField("createdTime")}
        </>
      }
    />
  );
}
