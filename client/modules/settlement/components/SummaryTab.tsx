/** The settlement center's summary grouped by a chosen dimension, in CNY, paged by the server. */
import { Input, Select, SelectItem } from "@heroui/react";
import { useCallback, useMemo, useState } from "react";
import { useTranslation } from "react-i18next";
import { formatMoney, formatNumber } from "../../../core/api";
import { usePagedList } from "../../../core/hooks/usePagedList";
import { firstKey } from "../../../core/ui/FilterBar";
import { DataTable, type DataTableColumn } from "../../../core/ui/DataTable";
import { centerApi, PAGE_SIZE, type SummaryFilter, type SummaryRecord } from "../api";
import { DEFAULT_DIMENSION, SUMMARY_DIMENSIONS, summaryRowKey, type Unconverted } from "../rules";
import { UnconvertedNote } from "./UnconvertedNote";

const START: SummaryFilter = {
  charttype: DEFAULT_DIMENSION,
  fromMonth: "",
  toMonth: "",
  pageNum: 1,
  pageSize: PAGE_SIZE,
};

type Row = SummaryRecord & { id: string };

const MONEY = [
  ["principal", "principal"],
  ["commission", "commission"],
  ["fbafee", "fba"],
  ["refund", "refund"],
  ["setincome", "settleIncome"],
  ["income", "income"],
  ["profit", "profit"],
] as const;

export function SummaryTab() {
  const { t } = useTranslation("settlement");
  const [unconverted, setUnconverted] = useState<Unconverted | undefined>();
  const fetchPage = useCallback(async (f: SummaryFilter) => {
    setUnconverted(undefined);
    const page = await centerApi.summary(f);
    setUnconverted(page.unconverted);
    return page;
  }, []);
  const list = usePagedList<SummaryFilter, SummaryRecord>({ start: START, fetchPage });
  const change = (values: Partial<SummaryFilter>) => list.show({ ...list.filter, ...values, pageNum: 1 });
  const rows = useMemo(() => list.rows.map((r, i): Row => ({ ...r, id: summaryRowKey(r.dimension, i) })), [list.rows]);

  const columns: DataTableColumn<Row>[] = [
    { key: "dimension", label: t("summary.cols.dimension"), render: (r) => r.dimension || "—" },
    { key: "orderAmount", label: t("summary.cols.orders"), align: "end", render: (r) => formatNumber(r.orderAmount) },
    { key: "sales", label: t("summary.cols.sales"), align: "end", render: (r) => formatNumber(r.sales) },
    ...MONEY.map(([field, label]): DataTableColumn<Row> => ({
      key: field,
      label: t(`summary.cols.${label}`),
      align: "end",
      render: (r) => formatMoney(r[field], "CNY"),
    })),
  ];

  return (
    <div data-testid="settlement-summary">
      <div className="mb-3 flex flex-wrap items-end gap-2">
        <Select
          className="w-44"
          size="sm"
          aria-label={t("summary.dimAria")}
          label={t("summary.dimAria")}
          labelPlacement="outside"
          disallowEmptySelection
          selectedKeys={[list.filter.charttype]}
          onSelectionChange={(keys) => change({ charttype: firstKey(keys, DEFAULT_DIMENSION) })}
          data-testid="summary-dimension"
        >
          {SUMMARY_DIMENSIONS.map(([value, key]) => (
            <SelectItem key={value}>{t(`summary.dims.${key}`)}</SelectItem>
          ))}
        </Select>
        <Input
          className="w-44"
          size="sm"
          type="month"
          label={t("summary.fromDate")}
          labelPlacement="outside"
          placeholder=" "
          value={list.filter.fromMonth}
          onValueChange={(v) => change({ fromMonth: v })}
        />
        <Input
          className="w-44"
          size="sm"
          type="month"
          label={t("summary.toDate")}
          labelPlacement="outside"
          placeholder=" "
          value={list.filter.toMonth}
          onValueChange={(v) => change({ toMonth: v })}
        />
      </div>
      <UnconvertedNote value={unconverted} />
      <DataTable
        ariaLabel={t("summary.ariaLabel")}
        emptyText={t("summary.empty")}
        columns={columns}
        rows={rows}
        loading={list.loading}
        page={list.shown.pageNum}
        pageSize={PAGE_SIZE}
        total={list.total}
        onPageChange={list.goto}
      />
    </div>
  );
}
