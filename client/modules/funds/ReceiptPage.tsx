/** "/funds/receipt": money received into fund accounts, pending → confirmed or void. */
import { Button, Tab, Tabs } from "@heroui/react";
import { useCallback, useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { formatDate, formatMoney } from "../../core/api";
import { confirmAndRun, failWith, runAction } from "../../core/actions/actions";
import { usePagedRows } from "../../core/hooks/usePagedList";
import { toast } from "../../core/toast/toast";
import { DataTable, type DataTableColumn } from "../../core/ui/DataTable";
import { ListFilters, useListFilters } from "../../core/ui/FilterBar";
import { PageHeader } from "../../core/ui/PageHeader";
import { accountApi, receiptApi, type FundAccount, type Receipt } from "./api";
import { ReceiptDetailDialog } from "./components/ReceiptDetailDialog";
import { EMPTY_RECEIPT, ReceiptFormDialog, type ReceiptForm } from "./components/ReceiptFormDialog";
import { ReceiptStatusChip, useSourceLabel } from "./components/ReceiptStatusChip";
import { RowActions } from "./components/RowActions";
import { RECEIPT_SOURCES, receiptAmount } from "./rules";

const PAGE_SIZE = 20;
const ALL = "all";

const dash = (v?: string) => (v ? v : "—");

export function ReceiptPage() {
  const { t } = useTranslation("funds");
  const sourceLabel = useSourceLabel();
  const [accounts, setAccounts] = useState<FundAccount[]>([]);
  const [status, setStatus] = useState(ALL);
  const filters = useListFilters();
  const { values } = filters;
  const [page, setPage] = useState(1);
  const { rows, total, loading, fetch } = usePagedRows<Receipt>();
  const [form, setForm] = useState<ReceiptForm | null>(null);
  const [detailId, setDetailId] = useState<string | null>(null);

  useEffect(() => {
    accountApi.accounts().then(setAccounts, failWith());
  }, []);

  const load = useCallback(
    (p: number) => {
      setPage(p);
      const { pick: source, from, to, search } = values;
      void fetch(
        receiptApi.list({ status: status === ALL ? undefined : status, source, from, to, search }, p, PAGE_SIZE),
      );
    },
    [status, values, fetch],
  );
  useEffect(() => load(1), [load]);

  const act = (work: () => Promise<unknown>, success: string) =>
    runAction(work, { success: t(success), then: () => load(page) });

  const save = () => {
    if (!form) return;
    const amount = receiptAmount(form.amount);
    if (amount === undefined) {
      toast.error(t("receipt.toast.amountInvalid"));
      return;
    }
    void runAction(() => receiptApi.save({ ...form, amount }), {
      success: t(form.id ? "receipt.toast.editSuccess" : "receipt.toast.createSuccess"),
      then: () => {
        setForm(null);
        load(page);
      },
    });
  };

  const edit = (r: Receipt) =>
    setForm({
      id: r.id,
      accountId: r.accountId ?? "",
      amount: r.amount === undefined || r.amount === null ? "" : String(r.amount),
      currency: r.currency || "CNY",
      // A date that carries a time is sent back as its date only.
      receiptDate: r.receiptDate ? formatDate(r.receiptDate).replace("—", "") : "",
      source: r.source || "other",
      shopId: r.shopId ?? "",
      settlementId: r.settlementId ?? "",
      remark: r.remark ?? "",
    });

  const columns: DataTableColumn<Receipt>[] = [
    { key: "number", label: t("receipt.cols.number") },
    { key: "accountName", label: t("receipt.cols.account"), render: (r) => dash(r.accountName) },
    { key: "shopId", label: t("receipt.cols.shop"), render: (r) => dash(r.shopId) },
    { key: "source", label: t("receipt.cols.source"), render: (r) => sourceLabel(r.source) },
    {
      key: "amount",
      label: t("receipt.cols.amount"),
      align: "end",
      render: (r) => formatMoney(r.amount, r.currency),
    },
    { key: "currency", label: t("receipt.cols.currency"), render: (r) => dash(r.currency) },
    { key: "receiptDate", label: t("receipt.cols.receiptDate"), render: (r) => formatDate(r.receiptDate) },
    { key: "status", label: t("receipt.cols.status"), render: (r) => <ReceiptStatusChip status={r.status} /> },
    { key: "settlementId", label: t("receipt.cols.settlementId"), render: (r) => dash(r.settlementId) },
    { key: "remark", label: t("receipt.cols.remark"), render: (r) => dash(r.remark) },
    {
      key: "actions",
      label: t("receipt.cols.actions"),
      render: (r) => (
        <RowActions detail={t("common.detail")} onDetail={() => setDetailId(r.id)}>
          {r.status === "pending" ? (
            <>
              <Button
                size="sm"
                variant="light"
                color="primary"
                onPress={() => void act(() => receiptApi.confirm(r.id), "receipt.toast.confirmSuccess")}
              >
                {t("receipt.actions.confirm")}
              </Button>
              <Button size="sm" variant="light" onPress={() => edit(r)}>
                {t("common.edit")}
              </Button>
              <Button
                size="sm"
                variant="light"
                color="danger"
                onPress={() =>
                  void confirmAndRun(t("receipt.confirmDialog.void"), () => receiptApi.void(r.id), {
                    success: t("receipt.toast.voidSuccess"),
                    then: () => load(page),
                  })
                }
              >
                {t("receipt.actions.void")}
              </Button>
            </>
          ) : null}
        </RowActions>
      ),
    },
  ];

  return (
    <div className="p-4">
      <PageHeader
        title={t("receipt.title")}
        description={t("receipt.description")}
        actions={
          <Button color="primary" onPress={() => setForm({ ...EMPTY_RECEIPT })}>
            {t("receipt.actions.create")}
          </Button>
        }
      />
      <Tabs aria-label={t("receipt.statusTab")} selectedKey={status} onSelectionChange={(k) => setStatus(String(k))}>
        <Tab key={ALL} title={t("receipt.tabs.all")} />
        <Tab key="pending" title={t("receipt.tabs.pending")} />
        <Tab key="confirmed" title={t("receipt.tabs.confirmed")} />
        <Tab key="void" title={t("receipt.tabs.void")} />
      </Tabs>
      <div className="mt-3">
        <DataTable
          ariaLabel={t("receipt.ariaLabel")}
          columns={columns}
          rows={rows}
          loading={loading}
          emptyText={t("receipt.empty")}
          toolbar={
            <ListFilters
              values={values}
              onChange={filters.change}
              pickItems={RECEIPT_SOURCES.map(([v, key]) => ({ key: v, label: t(`receipt.source.${key}`) }))}
              pickClassName="w-44"
              searchClassName="w-52"
              texts={{
                pick: t("receipt.filters.source"),
                pickPlaceholder: t("receipt.filters.source"),
                search: t("receipt.filters.searchAria"),
                searchPlaceholder: t("receipt.filters.searchPlaceholder"),
                from: t("common.filters.fromDate"),
                to: t("common.filters.toDate"),
              }}
            >
              <Button size="sm" variant="flat" onPress={filters.reset}>
                {t("common.reset")}
              </Button>
            </ListFilters>
          }
          page={page}
          pageSize={PAGE_SIZE}
          total={total}
          onPageChange={load}
        />
      </div>
      <ReceiptFormDialog
        form={form}
        accounts={accounts}
        onChange={setForm}
        onClose={() => setForm(null)}
        onConfirm={save}
      />
      <ReceiptDetailDialog id={detailId} onClose={() => setDetailId(null)} />
    </div>
  );
}
