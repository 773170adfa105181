/** The settlement center's transaction details, filtered by dates, type and keyword, paged by the server. */
import { Input } from "@heroui/react";
import { useMemo } from "react";
import { useTranslation } from "react-i18next";
import { formatDate, formatMoney, formatNumber } from "../../../core/api";
import { usePagedList } from "../../../core/hooks/usePagedList";
import { DateRange, SearchField } from "../../../core/ui/FilterBar";
import { DataTable, type DataTableColumn } from "../../../core/ui/DataTable";
import { centerApi, PAGE_SIZE, type SettlementTransaction, type TransactionFilter } from "../api";
import { orderOf, withIndexIds } from "../rules";

const START: TransactionFilter = { fromDate: "", toDate: "", kind: "", search: "", pageNum: 1, pageSize: PAGE_SIZE };

type Row = SettlementTransaction & { id: string };

const orDash = (v: unknown) => (v === null || v === undefined || v === "" ? "—" : String(v));

export function TransactionsTab() {
  const { t } = useTranslation("settlement");
  const list = usePagedList<TransactionFilter, SettlementTransaction>({
    start: START,
    fetchPage: centerApi.transactions,
  });
  const change = (values: Partial<TransactionFilter>) => list.show({ ...list.filter, ...values, pageNum: 1 });
  const rows = useMemo(() => withIndexIds(list.rows, `p${list.shown.pageNum}`), [list.rows, list.shown.pageNum]);

  const columns: DataTableColumn<Row>[] = [
    {
      key: "postedDate",
      label: t("transactions.cols.postedDate"),
      width: 110,
      render: (r) => formatDate(r.postedDate),
    },
    {
      key: "transactionKind",
      label: t("transactions.cols.kind"),
      width: 130,
      render: (r) => orDash(r.transactionKind),
    },
    { key: "amountDescription", label: t("transactions.cols.desc"), render: (r) => orDash(r.amountDescription) },
    { key: "order", label: t("transactions.cols.order"), width: 130, render: (r) => orderOf(r) ?? "—" },
    { key: "sku", label: t("transactions.cols.sku"), width: 120, render: (r) => orDash(r.sku) },
    { key: "asin", label: t("transactions.cols.asin"), width: 120, render: (r) => orDash(r.asin) },
    {
      key: "quantity",
      label: t("transactions.cols.qty"),
      width: 60,
      align: "end",
      render: (r) => formatNumber(r.quantity),
    },
    {
      key: "amount",
      label: t("transactions.cols.amount"),
      width: 120,
      align: "end",
      render: (r) => formatMoney(r.amount, r.currency || undefined),
    },
    {
      key: "marketplaceName",
      label: t("transactions.cols.market"),
      width: 130,
      render: (r) => orDash(r.marketplaceName),
    },
  ];

  return (
    <div data-testid="settlement-transactions">
      <div className="mb-3 flex flex-wrap items-end gap-2">
        <DateRange
          labelled
          from={list.filter.fromDate}
          to={list.filter.toDate}
          onFrom={(v) => change({ fromDate: v })}
          onTo={(v) => change({ toDate: v })}
          fromLabel={t("transactions.fromDate")}
          toLabel={t("transactions.toDate")}
        />
        <Input
          className="w-40"
          size="sm"
          isClearable
          aria-label={t("transactions.kindAria")}
          placeholder={t("transactions.kindPlaceholder")}
          value={list.filter.kind}
          onValueChange={(v) => change({ kind: v })}
        />
        <SearchField
          className="w-56"
          aria-label={t("transactions.searchAria")}
          placeholder={t("transactions.searchPlaceholder")}
          value={list.filter.search}
          onValueChange={(v) => change({ search: v })}
        />
      </div>
      <DataTable
        ariaLabel={t("transactions.ariaLabel")}
        emptyText={t("transactions.empty")}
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
