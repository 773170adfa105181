/** "/funds/receipt": money received into fund accounts, pending → confirmed or void. */
import { Button, Chip, Input, Select, SelectItem, Spinner, Tab, Tabs } from "@heroui/react";
import { useCallback, useEffect, useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { formatDate, formatDateTime, formatMoney, getJson, postJson } from "../../core/api";
import { toast } from "../../core/toast/toast";
import { DataTable, type DataTableColumn } from "../../core/ui/DataTable";
import { PageHeader } from "../../core/ui/PageHeader";
import { accountApi, omitEmpty, pageOf, type FundAccount } from "./api";
import { DateRange, Field, FilterSelect, FundsDialog, RowActions, SearchField } from "./FundsUi";
import { attempt, firstKey, toastError, useKeyedLoad, usePagedRows } from "./loaders";
import { ACCOUNT_CURRENCIES, currencyOf, RECEIPT_SOURCES, receiptAmount } from "./rules";

const PAGE_SIZE = 20;

interface Receipt {
  id: string;
  number: string;
  accountId?: string;
  accountName?: string;
  shopId?: string;
  source?: string;
  amount?: number;
  currency?: string;
  receiptDate?: string;
  status?: string;
  settlementId?: string;
  remark?: string;
}

interface ReceiptForm {
  id?: string;
  accountId: string;
  amount: string;
  currency: string;
  receiptDate: string;
  source: string;
  shopId: string;
  settlementId: string;
  remark: string;
}

const EMPTY_FORM: ReceiptForm = {
  accountId: "",
  amount: "",
  currency: "CNY",
  receiptDate: "",
  source: "other",
  shopId: "",
  settlementId: "",
  remark: "",
};

const STATUS_COLOR = { pending: "warning", confirmed: "success", void: "default" } as const;

function ReceiptStatus({ status }: { status?: string }) {
  const { t } = useTranslation("funds");
  if (status === "pending" || status === "confirmed" || status === "void")
    return (
      <Chip size="sm" variant="flat" color={STATUS_COLOR[status]}>
        {t(`receipt.status.${status}`)}
      </Chip>
    );
  return <span>—</span>;
}

function useSourceLabel() {
  const { t } = useTranslation("funds");
  return (source?: string) => {
    if (!source) return "—";
    const known = RECEIPT_SOURCES.find(([v]) => v === source);
    return known ? t(`receipt.source.${known[1]}`) : source;
  };
}

const dash = (v?: string | null) => (v ? v : "—");

export function ReceiptPage() {
  const { t } = useTranslation("funds");
  const sourceLabel = useSourceLabel();
  const [accounts, setAccounts] = useState<FundAccount[]>([]);
  const [status, setStatus] = useState("all");
  const [source, setSource] = useState("");
  const [fromDate, setFromDate] = useState("");
  const [toDate, setToDate] = useState("");
  const [search, setSearch] = useState("");
  const [page, setPage] = useState(1);
  const { rows, total, loading, fetch } = usePagedRows<Receipt>();
  const [form, setForm] = useState<ReceiptForm | null>(null);
  const [detailId, setDetailId] = useState<string | null>(null);

  useEffect(() => {
    accountApi.accounts().then(setAccounts, toastError);
  }, []);

  const load = useCallback(
    (p: number) => {
      setPage(p);
      fetch(
        postJson(
          "finance/erp/receipt/list",
          omitEmpty({
            status: status === "all" ? "" : status,
            source,
            fromDate,
            toDate,
            search,
            page: p,
            limit: PAGE_SIZE,
          }),
        ).then(pageOf<Receipt>),
      );
    },
    [status, source, fromDate, toDate, search, fetch],
  );
  useEffect(() => load(1), [load]);

  const act = (call: () => Promise<unknown>, success: string) => attempt(call, t(success), () => load(page));

  const save = async () => {
    if (!form) return;
    const amount = receiptAmount(form.amount);
    if (amount === undefined) {
      toast.error(t("receipt.toast.amountInvalid"));
      return;
    }
    await attempt(
      () =>
        postJson(
          "finance/erp/receipt/save",
          omitEmpty({
            id: form.id,
            accountId: form.accountId,
            amount,
            currency: form.currency,
            receiptDate: form.receiptDate,
            source: form.source,
            shopId: form.shopId,
            settlementId: form.settlementId,
            remark: form.remark,
          }),
        ),
      t(form.id ? "receipt.toast.editSuccess" : "receipt.toast.createSuccess"),
      () => {
        setForm(null);
        load(page);
      },
    );
  };

  const edit = (r: Receipt) =>
    setForm({
      id: r.id,
      accountId: r.accountId ?? "",
      amount: r.amount === undefined || r.amount === null ? "" : String(r.amount),
      currency: r.currency || "CNY",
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
    { key: "status", label: t("receipt.cols.status"), render: (r) => <ReceiptStatus status={r.status} /> },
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
                onPress={() =>
                  void act(() => postJson("finance/erp/receipt/confirm", { id: r.id }), "receipt.toast.confirmSuccess")
                }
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
                onPress={() => {
                  if (window.confirm(t("receipt.confirmDialog.void")))
                    void act(() => postJson("finance/erp/receipt/void", { id: r.id }), "receipt.toast.voidSuccess");
                }}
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
          <Button color="primary" onPress={() => setForm({ ...EMPTY_FORM })}>
            {t("receipt.actions.create")}
          </Button>
        }
      />
      <Tabs aria-label={t("receipt.statusTab")} selectedKey={status} onSelectionChange={(k) => setStatus(String(k))}>
        <Tab key="all" title={t("receipt.tabs.all")} />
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
            <>
              <FilterSelect
                className="w-44"
                label={t("receipt.filters.source")}
                placeholder={t("receipt.filters.source")}
                value={source}
                onChange={setSource}
                items={RECEIPT_SOURCES.map(([v, key]) => ({ key: v, label: t(`receipt.source.${key}`) }))}
              />
              <DateRange
                from={fromDate}
                to={toDate}
                onFrom={setFromDate}
                onTo={setToDate}
                fromLabel={t("common.filters.fromDate")}
                toLabel={t("common.filters.toDate")}
              />
              <SearchField
                className="w-52"
                aria-label={t("receipt.filters.searchAria")}
                placeholder={t("receipt.filters.searchPlaceholder")}
                value={search}
                onValueChange={setSearch}
              />
              <Button
                size="sm"
                variant="flat"
                onPress={() => {
                  setSource("");
                  setFromDate("");
                  setToDate("");
                  setSearch("");
                }}
              >
                {t("common.reset")}
              </Button>
            </>
          }
          page={page}
          pageSize={PAGE_SIZE}
          total={total}
          onPageChange={load}
        />
      </div>

      <FundsDialog
        isOpen={form !== null}
        onClose={() => setForm(null)}
        size="lg"
        title={form?.id ? t("receipt.form.editTitle") : t("receipt.form.createTitle")}
        confirm={{ text: t("common.confirm"), cancel: t("common.cancel"), onPress: () => void save() }}
      >
        {form ? (
          <div className="grid grid-cols-2 gap-3">
            <Select
              label={t("receipt.form.account")}
              selectedKeys={form.accountId ? [form.accountId] : []}
              onSelectionChange={(k) => {
                // A receipt is booked in its account's currency: the account decides it.
                const account = accounts.find((a) => a.id === firstKey(k));
                setForm({
                  ...form,
                  accountId: account?.id ?? "",
                  currency: account ? currencyOf(account) : form.currency,
                });
              }}
            >
              {accounts.map((a) => (
                <SelectItem key={a.id} textValue={`${a.name ?? a.id} · ${currencyOf(a)}`}>
                  {a.name ?? a.id} · {currencyOf(a)}
                </SelectItem>
              ))}
            </Select>
            <Input
              type="number"
              label={t("receipt.form.amount")}
              value={form.amount}
              onValueChange={(v) => setForm({ ...form, amount: v })}
            />
            <Select
              label={t("receipt.form.currency")}
              selectedKeys={[form.currency]}
              disallowEmptySelection
              onSelectionChange={(k) => setForm({ ...form, currency: firstKey(k) || "CNY" })}
            >
              {ACCOUNT_CURRENCIES.map((c) => (
                <SelectItem key={c}>{c}</SelectItem>
              ))}
            </Select>
            <Input
              type="date"
              label={t("receipt.form.receiptDate")}
              placeholder=" "
              value={form.receiptDate}
              onValueChange={(v) => setForm({ ...form, receiptDate: v })}
            />
            <Select
              label={t("receipt.form.source")}
              selectedKeys={[form.source]}
              disallowEmptySelection
              onSelectionChange={(k) => setForm({ ...form, source: firstKey(k) || "other" })}
            >
              {RECEIPT_SOURCES.map(([v, key]) => (
                <SelectItem key={v}>{t(`receipt.source.${key}`)}</SelectItem>
              ))}
            </Select>
            <Input
              label={t("receipt.form.shop")}
              value={form.shopId}
              onValueChange={(v) => setForm({ ...form, shopId: v })}
            />
            <Input
              label={t("receipt.form.settlementId")}
              value={form.settlementId}
              onValueChange={(v) => setForm({ ...form, settlementId: v })}
            />
            <Input
              label={t("receipt.form.remark")}
              value={form.remark}
              onValueChange={(v) => setForm({ ...form, remark: v })}
            />
          </div>
        ) : null}
      </FundsDialog>
      <ReceiptDetail id={detailId} onClose={() => setDetailId(null)} />
    </div>
  );
}

const fetchReceipt = (id: string) =>
  getJson("finance/erp/receipt/getdetail", { id }).then((r) => (r && typeof r === "object" ? (r as Receipt) : null));

function ReceiptDetail({ id, onClose }: { id: string | null; onClose: () => void }) {
  const { t } = useTranslation("funds");
  const sourceLabel = useSourceLabel();
  const [receipt, , loading] = useKeyedLoad(id, fetchReceipt, null);
  const row = (label: string, value: ReactNode) => (
    <Field label={label} wrap={false}>
      {value}
    </Field>
  );
  return (
    <FundsDialog isOpen={id !== null} onClose={onClose} title={t("receipt.detail.title")} close={t("common.close")}>
      {loading ? (
        <Spinner />
      ) : !receipt ? (
        <p className="text-sm text-default-500">{t("receipt.detail.empty")}</p>
      ) : (
        <div className="flex flex-col gap-2">
          {row(t("receipt.cols.number"), receipt.number)}
          {row(t("receipt.cols.status"), <ReceiptStatus status={receipt.status} />)}
          {row(t("receipt.cols.account"), dash(receipt.accountName))}
          {row(t("receipt.cols.source"), sourceLabel(receipt.source))}
          {row(t("receipt.cols.amount"), formatMoney(receipt.amount, receipt.currency))}
          {row(t("receipt.cols.receiptDate"), formatDateTime(receipt.receiptDate))}
          {row(t("receipt.cols.shop"), dash(receipt.shopId))}
          {row(t("receipt.cols.settlementId"), dash(receipt.settlementId))}
          {row(t("receipt.cols.remark"), dash(receipt.remark))}
        </div>
      )}
    </FundsDialog>
  );
}
