/** "/accounting/ledger/general": the general ledger by subject and period, paged by the server, with export. */
import { Input } from "@heroui/react";
import { useTranslation } from "react-i18next";
import { formatDateTime } from "../../../core/api";
import { usePagedList } from "../../../core/hooks/usePagedList";
import type { DataTableColumn } from "../../../core/ui/DataTable";
import { booksApi, type BookRow, type GeneralLedgerFilter } from "./api";
import { DirectionChip, moneyColumn, PagedBook } from "./components/BookParts";

const START: GeneralLedgerFilter = { pageNum: 1, pageSize: 10, period: "", createdTime: "", updatedTime: "" };

export function GeneralLedgerPage() {
  const { t } = useTranslation("ledger");
  const list = usePagedList({ start: START, fetchPage: booksApi.generalPage, failText: t("general.loadFailed") });
  const { filter, setFilter } = list;

  const columns: DataTableColumn<BookRow>[] = [
    { key: "period", label: t("general.col.period"), align: "center" },
    { key: "subjectName", label: t("general.col.subjectName") },
    moneyColumn("beginBalance", t("general.col.beginBalance")),
    {
      key: "beginDirection",
      label: t("general.col.beginDirection"),
      align: "center",
      render: (r) => <DirectionChip value={r.beginDirection} />,
    },
    moneyColumn("debitTotal", t("general.col.debitTotal")),
    moneyColumn("creditTotal", t("general.col.creditTotal")),
    moneyColumn("endBalance", t("general.col.endBalance")),
    {
      key: "endDirection",
      label: t("general.col.endDirection"),
      align: "center",
      render: (r) => <DirectionChip value={r.endDirection} />,
    },
    { key: "createdTime", label: t("general.col.createdTime"), render: (r) => formatDateTime(r.createdTime) },
  ];

  return (
    <PagedBook
      ns="general"
      list={list}
      columns={columns}
      onExport={() => booksApi.generalExport({ subjectId: filter.subjectId, period: filter.period })}
      fields={
        <>
          <Input
            size="sm"
            className="w-48"
            label={t("general.period")}
            placeholder={t("general.periodPlaceholder")}
            value={filter.period}
            onValueChange={(v) => setFilter({ ...filter, period: v })}
          />
          {(["createdTime", "updatedTime"] as const).map((key) => (
            <Input
              key={key}
              size="sm"
              type="date"
              className="w-44"
              label={t(`general.${key}`)}
              value={filter[key]}
              onValueChange={(v) => setFilter({ ...filter, [key]: v })}
            />
          ))}
        </>
      }
    />
  );
}
