/** "/settlement/summary-report": imported settlement summaries above their monthly totals per month and marketplace. */
import { useMemo } from "react";
import { useTranslation } from "react-i18next";
import { formatDate, formatMoney, formatNumber } from "../../core/api";
import { DataTable, type DataTableColumn } from "../../core/ui/DataTable";
import { PageHeader } from "../../core/ui/PageHeader";
import {
  PAGE_SIZE,
  summaryReportApi,
  type MonthlySummary,
  type MonthlySummaryRow,
  type SearchFilter,
  type SettlementSummaryRecord,
} from "./api";
import { PagedTable, reportPaging, SearchRow } from "./components/ReportTable";
import { SectionCard } from "./components/StatCards";
import { UnconvertedNote } from "./components/UnconvertedNote";
import { currencyOf, monthlyRowKey, orDash } from "./rules";
import { usePageRows, useReportList } from "./useReportList";

const START: SearchFilter = { search: "", pageNum: 1, pageSize: PAGE_SIZE };
const NO_MONTHS: MonthlySummary = { rows: [] };
const monthlyOf = () => summaryReportApi.monthly();

type Row = SettlementSummaryRecord & { id: string };
type MonthRow = MonthlySummaryRow & { id: string };

export function SummaryReportPage() {
  const { t } = useTranslation("settlement");
  const report = useReportList({
    start: START,
    list: summaryReportApi.list,
    summary: monthlyOf,
    emptySummary: NO_MONTHS,
  });
  const rows = usePageRows(report);
  const months = useMemo(
    () => report.summary.rows.map((r, i): MonthRow => ({ ...r, id: monthlyRowKey(r, i) })),
    [report.summary],
  );
  const currency = (r: Row) => currencyOf([r.currency, r.currencyCode], "USD");

  const monthColumns: DataTableColumn<MonthRow>[] = [
    { key: "month", label: t("summaryReport.monthly.month"), width: 110, render: (r) => orDash(r.month) },
    {
      key: "marketplaceName",
      label: t("summaryReport.monthly.marketplace"),
      width: 110,
      render: (r) => orDash(r.marketplaceName),
    },
    {
      key: "settlementCount",
      label: t("summaryReport.monthly.count"),
      width: 90,
      align: "end",
      render: (r) => formatNumber(r.settlementCount),
    },
    {
      key: "totalAmount",
      label: t("summaryReport.monthly.totalAmount"),
      width: 130,
      align: "end",
      render: (r) => formatMoney(r.totalAmount, "USD"),
    },
    {
      key: "payoutAmount",
      label: t("summaryReport.monthly.payout"),
      width: 130,
      align: "end",
      render: (r) => formatMoney(r.payoutAmount, "USD"),
    },
  ];

  const columns: DataTableColumn<Row>[] = [
    {
      key: "periodStart",
      label: t("summaryReport.cols.periodStart"),
      width: 110,
      render: (r) => formatDate(r.periodStart),
    },
    { key: "periodEnd", label: t("summaryReport.cols.periodEnd"), width: 110, render: (r) => formatDate(r.periodEnd) },
    {
      key: "settlementId",
      label: t("summaryReport.cols.settlementId"),
      width: 180,
      render: (r) => orDash(r.amazonSettlementId || r.settlementId),
    },
    {
      key: "marketplaceName",
      label: t("summaryReport.cols.marketplace"),
      width: 90,
      render: (r) => orDash(r.marketplaceName),
    },
    {
      key: "totalAmount",
      label: t("summaryReport.cols.totalAmount"),
      width: 120,
      align: "end",
      render: (r) => formatMoney(r.totalAmount, currency(r)),
    },
    {
      key: "payoutAmount",
      label: t("summaryReport.cols.payout"),
      width: 120,
      align: "end",
      render: (r) => formatMoney(r.payoutAmount, currency(r)),
    },
    { key: "status", label: t("summaryReport.cols.status"), width: 90, render: (r) => orDash(r.status) },
  ];

  return (
    <div className="p-4">
      <PageHeader title={t("summaryReport.title")} description={t("summaryReport.description")} />
      <SectionCard title={t("summaryReport.monthlyTitle")}>
        <UnconvertedNote value={report.summary.unconverted} />
        <div data-testid="summary-monthly">
          <DataTable
            ariaLabel={t("summaryReport.monthlyTitle")}
            emptyText={t("summaryReport.empty")}
            columns={monthColumns}
            rows={months}
          />
        </div>
      </SectionCard>
      <SectionCard>
        <SearchRow
          placeholder={t("summaryReport.searchPlaceholder")}
          value={report.filter.search}
          onChange={(v) => report.change({ search: v })}
          queryLabel={t("query")}
          onQuery={report.query}
        />
        <PagedTable
          ariaLabel={t("summaryReport.title")}
          emptyText={t("summaryReport.empty")}
          columns={columns}
          rows={rows}
          paging={reportPaging(report)}
        />
      </SectionCard>
    </div>
  );
}
