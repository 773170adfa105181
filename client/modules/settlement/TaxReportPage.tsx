/** "/settlement/tax-report": tax-bearing settlement transactions with their count, total and breakdown by type. */
import { useMemo } from "react";
import { useTranslation } from "react-i18next";
import { formatDate, formatMoney } from "../../core/api";
import { DataTable, type DataTableColumn } from "../../core/ui/DataTable";
import { PageHeader } from "../../core/ui/PageHeader";
import { EMPTY_TAX_SUMMARY, PAGE_SIZE, taxApi, type SearchFilter, type TaxByType, type TaxTransaction } from "./api";
import { PagedTable, reportPaging, SearchRow } from "./components/ReportTable";
import { SectionCard, StatCards } from "./components/StatCards";
import { UnconvertedNote } from "./components/UnconvertedNote";
import { currencyOf, orDash } from "./rules";
import { usePageRows, useReportList } from "./useReportList";

const START: SearchFilter = { search: "", pageNum: 1, pageSize: PAGE_SIZE };
const summaryOf = () => taxApi.summary();

type Row = TaxTransaction & { id: string };
type TypeRow = TaxByType & { id: string };

export function TaxReportPage() {
  const { t } = useTranslation("analysis");
  const report = useReportList({
    start: START,
    list: taxApi.list,
    summary: summaryOf,
    emptySummary: EMPTY_TAX_SUMMARY,
  });
  const rows = usePageRows(report);
  const byType = useMemo(
    () => report.summary.byType.map((r, i): TypeRow => ({ ...r, id: `${r.transactionType ?? ""}-${i}` })),
    [report.summary.byType],
  );

  const typeColumns: DataTableColumn<TypeRow>[] = [
    { key: "transactionType", label: t("tax.cols.type"), render: (r) => orDash(r.transactionType) },
    { key: "cnt", label: t("tax.summary.count"), width: 100, align: "end", render: (r) => orDash(r.cnt) },
    {
      key: "total",
      label: t("tax.summary.total"),
      width: 140,
      align: "end",
      render: (r) => formatMoney(r.total, "USD"),
    },
  ];

  const columns: DataTableColumn<Row>[] = [
    { key: "postedDate", label: t("tax.cols.postedDate"), width: 110, render: (r) => formatDate(r.postedDate) },
    { key: "transactionType", label: t("tax.cols.type"), width: 180, render: (r) => orDash(r.transactionType) },
    { key: "amountDescription", label: t("tax.cols.desc"), render: (r) => orDash(r.amountDescription) },
    { key: "amazonOrderId", label: t("tax.cols.order"), width: 150, render: (r) => orDash(r.amazonOrderId) },
    { key: "sku", label: t("tax.cols.sku"), width: 110, render: (r) => orDash(r.sku) },
    { key: "marketplaceName", label: t("tax.cols.market"), width: 90, render: (r) => orDash(r.marketplaceName) },
    {
      key: "amount",
      label: t("tax.cols.amount"),
      width: 110,
      align: "end",
      render: (r) => formatMoney(r.amount, currencyOf([r.currency], "USD")),
    },
  ];

  return (
    <div className="p-4">
      <PageHeader title={t("tax.title")} description={t("tax.description")} />
      <StatCards
        testId="tax-summary"
        cards={[
          [t("tax.summary.count"), String(report.summary.txCount ?? 0)],
          [t("tax.summary.total"), formatMoney(report.summary.totalAmount, "USD")],
        ]}
      />
      <UnconvertedNote ns="analysis" value={report.summary.unconverted} />
      <SectionCard title={t("tax.byTypeTitle")}>
        <div data-testid="tax-by-type">
          <DataTable ariaLabel={t("tax.byTypeTitle")} emptyText={t("tax.empty")} columns={typeColumns} rows={byType} />
        </div>
      </SectionCard>
      <SectionCard>
        <SearchRow
          placeholder={t("tax.searchPlaceholder")}
          value={report.filter.search}
          onChange={(v) => report.change({ search: v })}
          queryLabel={t("query")}
          onQuery={report.query}
        />
        <PagedTable
          ariaLabel={t("tax.title")}
          emptyText={t("tax.empty")}
          columns={columns}
          rows={rows}
          paging={reportPaging(report)}
        />
      </SectionCard>
    </div>
  );
}
