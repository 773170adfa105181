/** "/settlement/summary-report": imported settlement summaries above their monthly totals per month and marketplace. */
import { Button } from "@heroui/react";
import { useMemo } from "react";
import { useTranslation } from "react-i18next";
import { formatDate, formatMoney, formatNumber } from "../../core/api";
import { DataTable, type DataTableColumn } from "../../core/ui/DataTable";
import { SearchField } from "../../core/ui/FilterBar";
import { PageHeader } from "../../core/ui/PageHeader";
import {
  PAGE_SIZE,
  summaryReportApi,
  type MonthlySummary,
  type MonthlySummaryRow,
  type SearchFilter,
  type SettlementSummaryRecord,
} from "./api";
import { SectionCard } from "./components/StatCards";
import { UnconvertedNote } from "./components/UnconvertedNote";
import { currencyOf, monthlyRowKey, withIndexIds } from "./rules";
import { useReportList } from "./useReportList";

const START: SearchFilter = { search: "", pageNum: 1, pageSize: PAGE_SIZE };
const NO_MONTHS: MonthlySummary = { rows: [] };
const monthlyOf = () => summaryReportApi.monthly();

type Row = SettlementSummaryRecord & { id: string };
type MonthRow = MonthlySummaryRow & { id: string };

const orDash = (v: unknown) => (v === null || v === undefined || v === "" ? "—" : String(v));

export function SummaryReportPage() {
  const { t } = useTranslation("settlement");
  const report = useReportList({
    start: START,
    list: summaryReportApi.list,
    summary: monthlyOf,
    emptySummary: NO_MONTHS,
  });
  const rows = useMemo(
    () => withIndexIds(report.rows, `p${report.filter.pageNum}`),
    [report.rows, report.filter.pageNum],
  );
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
        <div className="mb-3 flex flex-wrap items-end gap-2">
          <SearchField
            className="w-64"
            aria-label={t("summaryReport.searchPlaceholder")}
            placeholder={t("summaryReport.searchPlaceholder")}
            value={report.filter.search}
            onValueChange={(v) => report.change({ search: v })}
          />
          <Button color="primary" onPress={report.query}>
            {t("query")}
          </Button>
        </div>
        <DataTable
          ariaLabel={t("summaryReport.title")}
          emptyText={t("summaryReport.empty")}
          columns={columns}
          rows={rows}
          loading={report.loading}
          page={report.filter.pageNum}
          pageSize={PAGE_SIZE}
          total={report.total}
          onPageChange={report.goto}
        />
      </SectionCard>
    </div>
  );
}
