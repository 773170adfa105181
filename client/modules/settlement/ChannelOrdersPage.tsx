/** "/settlement/channel-orders": orders sold outside Amazon with their amounts and settlement state, editable. */
import { Button, Chip } from "@heroui/react";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { runAction } from "../../core/actions/actions";
import { formatDate, formatMoney } from "../../core/api";
import { DataTable, type DataTableColumn } from "../../core/ui/DataTable";
import { SearchField } from "../../core/ui/FilterBar";
import { PageHeader } from "../../core/ui/PageHeader";
import { channelOrderApi, EMPTY_CHANNEL_SUMMARY, PAGE_SIZE, type ChannelOrder, type SearchFilter } from "./api";
import { ChannelOrderDialog } from "./components/ChannelOrderDialog";
import { StatCards } from "./components/StatCards";
import { UnconvertedNote } from "./components/UnconvertedNote";
import { channelOrderFormOf, newChannelOrderForm, settleStatusColour, type ChannelOrderForm } from "./rules";
import { useReportList } from "./useReportList";

const START: SearchFilter = { search: "", pageNum: 1, pageSize: PAGE_SIZE };
const summaryOf = () => channelOrderApi.summary();

const orDash = (v: unknown) => (v === null || v === undefined || v === "" ? "—" : String(v));

export function ChannelOrdersPage() {
  const { t } = useTranslation("analysis");
  const report = useReportList({
    start: START,
    list: channelOrderApi.list,
    summary: summaryOf,
    emptySummary: EMPTY_CHANNEL_SUMMARY,
  });
  const [dialog, setDialog] = useState<{ id?: string | number; form: ChannelOrderForm } | null>(null);
  const s = report.summary;

  const remove = (o: ChannelOrder) =>
    runAction(() => channelOrderApi.remove(o.id), { success: t("channelOrders.toast.deleted"), then: report.reload });

  // An order's amounts show in its own currency; without one, without a symbol.
  const money = (v: unknown, o: ChannelOrder) => formatMoney(v, o.currency || undefined);
  const columns: DataTableColumn<ChannelOrder>[] = [
    { key: "orderNo", label: t("channelOrders.cols.orderNo"), width: 150, render: (r) => orDash(r.orderNo) },
    { key: "channel", label: t("channelOrders.cols.channel"), width: 110, render: (r) => orDash(r.channel) },
    {
      key: "marketplaceName",
      label: t("channelOrders.cols.marketplace"),
      width: 110,
      render: (r) => orDash(r.marketplaceName),
    },
    { key: "orderDate", label: t("channelOrders.cols.orderDate"), width: 110, render: (r) => formatDate(r.orderDate) },
    {
      key: "amount",
      label: t("channelOrders.cols.amount"),
      width: 110,
      align: "end",
      render: (r) => money(r.amount, r),
    },
    {
      key: "feeAmount",
      label: t("channelOrders.cols.fee"),
      width: 100,
      align: "end",
      render: (r) => money(r.feeAmount, r),
    },
    {
      key: "netAmount",
      label: t("channelOrders.cols.net"),
      width: 110,
      align: "end",
      render: (r) => money(r.netAmount, r),
    },
    {
      key: "settleStatus",
      label: t("channelOrders.cols.settleStatus"),
      width: 100,
      render: (r) => (
        <Chip size="sm" variant="flat" color={settleStatusColour(r.settleStatus)}>
          {t(`channelOrders.settle.${r.settleStatus ?? ""}`, { defaultValue: orDash(r.settleStatus) })}
        </Chip>
      ),
    },
    {
      key: "actions",
      label: t("actions"),
      width: 130,
      render: (r) => (
        <div className="flex gap-1">
          <Button
            size="sm"
            variant="light"
            color="primary"
            onPress={() => setDialog({ id: r.id, form: channelOrderFormOf(r as unknown as Record<string, unknown>) })}
          >
            {t("edit")}
          </Button>
          <Button size="sm" variant="light" color="danger" onPress={() => void remove(r)}>
            {t("channelOrders.delete")}
          </Button>
        </div>
      ),
    },
  ];

  return (
    <div className="p-4">
      <PageHeader title={t("channelOrders.title")} description={t("channelOrders.description")} />
      <StatCards
        testId="channel-summary"
        cards={[
          [t("channelOrders.summary.count"), String(s.orderCount ?? 0)],
          [t("channelOrders.summary.total"), formatMoney(s.totalAmount, "USD")],
          [t("channelOrders.summary.fee"), formatMoney(s.totalFee, "USD")],
          [t("channelOrders.summary.net"), formatMoney(s.totalNet, "USD")],
        ]}
      />
      <UnconvertedNote ns="analysis" value={s.unconverted} />
      <div className="mb-3 flex flex-wrap items-end gap-2">
        <SearchField
          className="w-64"
          aria-label={t("channelOrders.searchPlaceholder")}
          placeholder={t("channelOrders.searchPlaceholder")}
          value={report.filter.search}
          onValueChange={(v) => report.change({ search: v })}
        />
        <Button color="primary" variant="flat" onPress={report.query}>
          {t("query")}
        </Button>
        <Button
          className="ml-auto"
          color="primary"
          data-testid="channel-order-create"
          onPress={() => setDialog({ form: newChannelOrderForm() })}
        >
          {t("channelOrders.form.createTitle")}
        </Button>
      </div>
      <DataTable
        ariaLabel={t("channelOrders.title")}
        emptyText={t("channelOrders.empty")}
        columns={columns}
        rows={report.rows}
        loading={report.loading}
        page={report.filter.pageNum}
        pageSize={PAGE_SIZE}
        total={report.total}
        onPageChange={report.goto}
      />
      {dialog ? (
        <ChannelOrderDialog
          id={dialog.id}
          initial={dialog.form}
          onClose={() => setDialog(null)}
          onSaved={report.reload}
        />
      ) : null}
    </div>
  );
}
