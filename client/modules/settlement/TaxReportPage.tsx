/** "/settlement/tax-report": tax-bearing settlement transactions with their count, total and breakdown by type. */
import { Button } from "@heroui/react";
import { useMemo } from "react";
import { useTranslation } from "react-i18next";
import { formatDate, formatMoney } from "../../core/api";
import { DataTable, type DataTableColumn } from "../../core/ui/DataTable";
import { SearchField } from "../../core/ui/FilterBar";
import { PageHeader } from "../../core/ui/PageHeader";
import { EMPTY_TAX_SUMMARY, PAGE_SIZE, taxApi, type SearchFilter, type TaxByType, type TaxTransaction } from "./api";
import { SectionCard, StatCards } from "./components/StatCards";
import { UnconvertedNote } from "./components/UnconvertedNote";
import { currencyOf, withIndexIds } from "./rules";
import { useReportList } from "./useReportList";

const START: SearchFilter = { search: "", pageNum: 1, pageSize: PAGE_SIZE };
const summaryOf = () => taxApi.summary();

type Row = TaxTransaction & { id: string };
type TypeRow = TaxByType & { id: string };

const orDash = (v: unknown) => (v === null || v === undefined || v === "" ? "—" : String(v));

export function TaxReportPage() {
  const { t } = useTranslation("analysis");
  const report = useReportList({
    start: START,
    list: taxApi.list,
    summary: summaryOf,
    emptySummary: EMPTY_TAX_SUMMARY,
  });
  const rows = useMemo(
    () => withIndexIds(report.rows, `p${report.filter.pageNum}`),
    [report.rows, report.filter.pageNum],
  );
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
        <div className="mb-3 flex flex-wrap items-end gap-2">
          <SearchField
            className="w-64"
            aria-label={t("tax.searchPlaceholder")}
            placeholder={t("tax.searchPlaceholder")}
            value={report.filter.search}
            onValueChange={(v) => report.change({ search: v })}
          />
          <Button color="primary" onPress={report.query}>
            {t("query")}
          </Button>
        </div>
        <DataTable
          ariaLabel={t("tax.title")}
          emptyText={t("tax.empty")}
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
