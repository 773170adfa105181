/** "/settlement/ship-settlement": supply-side shipments with their freight, customs and settlement totals. */
import { Button } from "@heroui/react";
import { useMemo } from "react";
import { useTranslation } from "react-i18next";
import { formatDateTime, formatMoney, formatNumber } from "../../core/api";
import { DataTable, type DataTableColumn } from "../../core/ui/DataTable";
import { SearchField } from "../../core/ui/FilterBar";
import { PageHeader } from "../../core/ui/PageHeader";
import { EMPTY_SHIPMENT_SUMMARY, PAGE_SIZE, shipmentApi, type SearchFilter, type ShipmentRecord } from "./api";
import { StatCards, TableSpinner } from "./components/StatCards";
import { UnconvertedNote } from "./components/UnconvertedNote";
import { currencyOf, withIndexIds } from "./rules";
import { useReportList } from "./useReportList";

const START: SearchFilter = { search: "", pageNum: 1, pageSize: PAGE_SIZE };
const listOf = (f: SearchFilter) => shipmentApi.list(f);
const summaryOf = (f: SearchFilter) => shipmentApi.summary(f.search);

type Row = ShipmentRecord & { id: string };

const orDash = (v: unknown) => (v === null || v === undefined || v === "" ? "—" : String(v));

export function ShipSettlementPage() {
  const { t } = useTranslation("settlement");
  const report = useReportList({
    start: START,
    list: listOf,
    summary: summaryOf,
    emptySummary: EMPTY_SHIPMENT_SUMMARY,
  });
  const rows = useMemo(
    () => withIndexIds(report.rows, `p${report.filter.pageNum}`),
    [report.rows, report.filter.pageNum],
  );
  const s = report.summary;
  const freightCurrency = (r: Row) => currencyOf([r.freightCurrency], "CNY");

  const columns: DataTableColumn<Row>[] = [
    { key: "shipNo", label: t("shipSettlement.cols.shipNo"), width: 140, render: (r) => orDash(r.shipNo) },
    { key: "channelName", label: t("shipSettlement.cols.channel"), width: 120, render: (r) => orDash(r.channelName) },
    { key: "carrierName", label: t("shipSettlement.cols.carrier"), width: 140, render: (r) => orDash(r.carrierName) },
    {
      key: "totalQuantity",
      label: t("shipSettlement.cols.quantity"),
      width: 90,
      align: "end",
      render: (r) => formatNumber(r.totalQuantity),
    },
    {
      key: "freightAmount",
      label: t("shipSettlement.cols.freight"),
      width: 110,
      align: "end",
      render: (r) => formatMoney(r.freightAmount, freightCurrency(r)),
    },
    {
      key: "customsAmount",
      label: t("shipSettlement.cols.customs"),
      width: 110,
      align: "end",
      render: (r) => formatMoney(r.customsAmount, freightCurrency(r)),
    },
    { key: "status", label: t("shipSettlement.cols.status"), width: 100, render: (r) => orDash(r.status) },
    {
      key: "actualShipAt",
      label: t("shipSettlement.cols.shipAt"),
      width: 150,
      render: (r) => formatDateTime(r.actualShipAt),
    },
    {
      key: "actualArrivalAt",
      label: t("shipSettlement.cols.arrivalAt"),
      width: 150,
      render: (r) => formatDateTime(r.actualArrivalAt),
    },
  ];

  return (
    <div className="p-4">
      <PageHeader title={t("shipSettlement.title")} description={t("shipSettlement.description")} />
      <StatCards
        testId="ship-summary"
        cards={[
          [t("shipSettlement.summary.shipments"), formatNumber(s.shipmentCount)],
          [t("shipSettlement.summary.quantity"), formatNumber(s.totalQuantity)],
          [t("shipSettlement.summary.freight"), formatMoney(s.totalFreight, "CNY")],
          [t("shipSettlement.summary.customs"), formatMoney(s.totalCustoms, "CNY")],
          [t("shipSettlement.summary.total"), formatMoney(s.totalSettlement, "CNY")],
        ]}
      />
      <UnconvertedNote value={report.summary.unconverted} />
      <div className="mb-3 flex flex-wrap items-end gap-2">
        <SearchField
          className="w-72"
          aria-label={t("shipSettlement.searchPlaceholder")}
          placeholder={t("shipSettlement.searchPlaceholder")}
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
          ariaLabel={t("shipSettlement.title")}
          emptyText={t("shipSettlement.empty")}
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
