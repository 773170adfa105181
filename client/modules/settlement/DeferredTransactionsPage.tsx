/** "/settlement/deferred-transactions": Amazon settlement transactions held back from posting, with their count and total. */
import { Button } from "@heroui/react";
import { useMemo } from "react";
import { useTranslation } from "react-i18next";
import { formatDate, formatMoney, formatNumber } from "../../core/api";
import { DataTable, type DataTableColumn } from "../../core/ui/DataTable";
import { FilterSelect, SearchField } from "../../core/ui/FilterBar";
import { PageHeader } from "../../core/ui/PageHeader";
import { deferredApi, EMPTY_DEFERRED_SUMMARY, PAGE_SIZE, type DeferredFilter, type DeferredTransaction } from "./api";
import { StatCards, TableSpinner } from "./components/StatCards";
import { UnconvertedNote } from "./components/UnconvertedNote";
import { currencyOf, orderOf, withIndexIds } from "./rules";
import { useReportList } from "./useReportList";

const START: DeferredFilter = { search: "", type: "", pageNum: 1, pageSize: PAGE_SIZE };

/** The transaction types of the filter, shown as these words in both languages. */
const TYPES = ["Refund", "OtherTransaction"].map((key) => ({ key, label: key }));

type Row = DeferredTransaction & { id: string };

const orDash = (v: unknown) => (v === null || v === undefined || v === "" ? "—" : String(v));

export function DeferredTransactionsPage() {
  const { t } = useTranslation("settlement");
  const report = useReportList({
    start: START,
    list: deferredApi.list,
    summary: deferredApi.summary,
    emptySummary: EMPTY_DEFERRED_SUMMARY,
  });
  const rows = useMemo(
    () => withIndexIds(report.rows, `p${report.filter.pageNum}`),
    [report.rows, report.filter.pageNum],
  );

  const columns: DataTableColumn<Row>[] = [
    {
      key: "postedDate",
      label: t("deferredTransactions.cols.postedDate"),
      width: 120,
      render: (r) => formatDate(r.postedDate),
    },
    {
      key: "transactionType",
      label: t("deferredTransactions.cols.type"),
      width: 130,
      render: (r) => orDash(r.transactionType),
    },
    {
      key: "amountDescription",
      label: t("deferredTransactions.cols.desc"),
      render: (r) => orDash(r.amountDescription),
    },
    { key: "order", label: t("deferredTransactions.cols.order"), width: 150, render: (r) => orderOf(r) ?? "—" },
    { key: "sku", label: t("deferredTransactions.cols.sku"), width: 120, render: (r) => orDash(r.sku) },
    { key: "asin", label: t("deferredTransactions.cols.asin"), width: 110, render: (r) => orDash(r.asin) },
    {
      key: "marketplaceName",
      label: t("deferredTransactions.cols.market"),
      width: 90,
      render: (r) => orDash(r.marketplaceName),
    },
    {
      key: "amount",
      label: t("deferredTransactions.cols.amount"),
      width: 120,
      align: "end",
      render: (r) => formatMoney(r.amount, currencyOf([r.currency], "USD")),
    },
  ];

  return (
    <div className="p-4">
      <PageHeader title={t("deferredTransactions.title")} description={t("deferredTransactions.description")} />
      <StatCards
        testId="deferred-summary"
        cards={[
          [t("deferredTransactions.summary.count"), formatNumber(report.summary.txCount)],
          [t("deferredTransactions.summary.total"), formatMoney(report.summary.totalAmount, "USD")],
        ]}
      />
      <UnconvertedNote value={report.summary.unconverted} />
      <div className="mb-3 flex flex-wrap items-end gap-2">
        <FilterSelect
          className="w-52"
          label={t("deferredTransactions.typeAria")}
          placeholder={t("deferredTransactions.typePlaceholder")}
          value={report.filter.type}
          onChange={(v) => report.change({ type: v })}
          items={TYPES}
        />
        <SearchField
          className="w-64"
          aria-label={t("deferredTransactions.searchPlaceholder")}
          placeholder={t("deferredTransactions.searchPlaceholder")}
          value={report.filter.search}
          onValueChange={(v) => report.change({ search: v })}
        />
        <Button color="primary" onPress={report.query}>
          {t("query")}
        </Button>
      </div>
      {report.firstLoad ? (
        <TableSpinner label={t("loading")} />
      ) : (
        <DataTable
          ariaLabel={t("deferredTransactions.title")}
          emptyText={t("deferredTransactions.empty")}
          columns={columns}
          rows={rows}
          loading={report.loading}
          page={report.filter.pageNum}
          pageSize={PAGE_SIZE}
          total={report.total}
          onPageChange={report.goto}
        />
      )}
    </div>
  );
}
