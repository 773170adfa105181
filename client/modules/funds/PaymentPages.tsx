/** "/funds/payment" (payment orders) and "/funds/payment-request" (payment requests): one record family, two pages. */
import {
  Button,
  Chip,
  Radio,
  RadioGroup,
  Select,
  SelectItem,
  Spinner,
  Tab,
  Tabs,
  Textarea,
  type Selection,
} from "@heroui/react";
import { useCallback, useEffect, useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { formatDate, formatDateTime, formatMoney, getJson, postJson } from "../../core/api";
import { toast } from "../../core/toast/toast";
import { DataTable, type DataTableColumn } from "../../core/ui/DataTable";
import { PageHeader } from "../../core/ui/PageHeader";
import { accountApi, arrayOf, omitEmpty, pageOf, type PaymentMethod } from "./api";
import {
  DateRange,
  Field,
  FilterSelect,
  FundsDialog,
  PlainTable,
  RowActions,
  SearchField,
  type PlainColumn,
} from "./FundsUi";
import { attempt, firstKey, toastError, useKeyedLoad, usePagedRows } from "./loaders";
import { currencyOf, currentStep, totalsByCurrency } from "./rules";

const PAGE_SIZE = 20;
type Ns = "payment" | "paymentRequest";

interface FormRow {
  id: string;
  number: string;
  purnumber?: string;
  paymethod?: string;
  auditstatus?: number;
  price?: number | string;
  creatorname?: string;
  createtime?: string;
  auditorname?: string;
  audittime?: string;
  paytime?: string;
  remark?: string;
  currency?: string;
}

interface Detail {
  form?: FormRow & { image?: string; mname?: string; sku?: string };
  paylist?: { id: string; projectname?: string; payprice?: number | string; createdate?: string }[];
}

interface PayLine {
  image?: string;
  mname?: string;
  sku?: string;
  number?: string;
  purnumber?: string;
  creatorname?: string;
  createtime?: string;
  project?: string;
  payprice?: number | string;
  paymethod?: string;
  currency?: string;
}

const formApi = {
  list: (body: Record<string, unknown>) =>
    postJson("finance/erp/payment-form/list", omitEmpty(body)).then(pageOf<FormRow>),
  approve: (ids: string[]) => postJson("finance/erp/payment-form/approve", ids),
  approveReturn: (ids: string[]) => postJson("finance/erp/payment-form/approveReturn", ids),
  pay: (ids: string[]) => postJson("finance/erp/payment-form/paymentForm", ids),
  lines: (ids: string[]) => postJson("finance/erp/payment-form/getData", ids).then(arrayOf<PayLine>),
  updatePay: (paymethod: string, payacc: string, entryList: string[]) =>
    postJson("finance/erp/payment-form/updatePay", { paymethod, payacc, entryList }),
  remark: (id: string, remark: string) => getJson("finance/erp/payment-form/updateRemark", { id, remark }),
  detail: (id: string) => getJson("finance/erp/payment-form/getdetail", { id }).then((r) => (r ?? {}) as Detail),
};

const STATUS_COLOR = { 0: "warning", 1: "primary", 2: "success", 3: "danger" } as const;

function StatusChip({ ns, status }: { ns: Ns; status: number | undefined }) {
  const { t } = useTranslation("funds");
  if (status === 0 || status === 1 || status === 2 || status === 3)
    return (
      <Chip size="sm" variant="flat" color={STATUS_COLOR[status]}>
        {t(`${ns}.status.${status}`)}
      </Chip>
    );
  return <span className="text-default-400">—</span>;
}

const dash = (v: string | undefined | null) => (v ? v : "—");

function useFormList(body: Record<string, unknown>) {
  const [page, setPage] = useState(1);
  const [selection, setSelection] = useState<Selection>(new Set());
  const { rows, total, loading, fetch } = usePagedRows<FormRow>();
  const key = JSON.stringify(body);
  const load = useCallback(
    (p: number) => {
      setPage(p);
      setSelection(new Set());
      fetch(formApi.list({ ...JSON.parse(key), page: p, limit: PAGE_SIZE }));
    },
    [key, fetch],
  );
  useEffect(() => load(1), [load]);
  const ids = (): string[] =>
    selection === "all" ? rows.map((r) => String(r.id)) : Array.from(selection as Set<string>).map(String);
  return { page, rows, total, loading, selection, setSelection, load, ids };
}

type FormList = ReturnType<typeof useFormList>;

function usePayMethods() {
  const [methods, setMethods] = useState<PaymentMethod[]>([]);
  useEffect(() => {
    accountApi.methods().then(setMethods, toastError);
  }, []);
  return methods;
}

/** The filters both pages have: pay method, date range and search. */
function useFormFilters() {
  const [paymethod, setPaymethod] = useState("");
  const [fromDate, setFromDate] = useState("");
  const [toDate, setToDate] = useState("");
  const [search, setSearch] = useState("");
  const reset = () => {
    setPaymethod("");
    setFromDate("");
    setToDate("");
    setSearch("");
  };
  return { paymethod, setPaymethod, fromDate, setFromDate, toDate, setToDate, search, setSearch, reset };
}

function Filters({
  ns,
  methods,
  filters: f,
  before,
  after,
  onReset,
}: {
  ns: Ns;
  methods: PaymentMethod[];
  filters: ReturnType<typeof useFormFilters>;
  before?: ReactNode;
  after?: ReactNode;
  onReset: () => void;
}) {
  const { t } = useTranslation("funds");
  return (
    <>
      <FilterSelect
        className="w-40"
        label={t(`${ns}.filters.payMethod`)}
        placeholder={t(`${ns}.filters.payMethod`)}
        value={f.paymethod}
        onChange={f.setPaymethod}
        items={methods.map((m) => ({ key: m.id, label: m.name }))}
      />
      {before}
      <DateRange
        from={f.fromDate}
        to={f.toDate}
        onFrom={f.setFromDate}
        onTo={f.setToDate}
        fromLabel={t("common.filters.fromDate")}
        toLabel={t("common.filters.toDate")}
      />
      <SearchField
        className="w-52"
        aria-label={t(`${ns}.filters.searchAria`)}
        placeholder={t(`${ns}.filters.searchPlaceholder`)}
        value={f.search}
        onValueChange={f.setSearch}
      />
      {after}
      <Button size="sm" variant="flat" onPress={onReset}>
        {t("common.reset")}
      </Button>
    </>
  );
}

/** The list of either page: its columns, rows with multiple selection, paging and a toolbar. */
function FormTable({
  ns,
  columns,
  list,
  toolbar,
}: {
  ns: Ns;
  columns: DataTableColumn<FormRow>[];
  list: FormList;
  toolbar: ReactNode;
}) {
  const { t } = useTranslation("funds");
  return (
    <div className="mt-3">
      <DataTable
        ariaLabel={t(`${ns}.ariaLabel`)}
        columns={columns}
        rows={list.rows}
        loading={list.loading}
        emptyText={t(`${ns}.empty`)}
        selectionMode="multiple"
        selectedKeys={list.selection}
        onSelectionChange={list.setSelection}
        toolbar={toolbar}
        page={list.page}
        pageSize={PAGE_SIZE}
        total={list.total}
        onPageChange={list.load}
      />
    </div>
  );
}

/**
 * The columns of either page; the request page adds the apply date, the order page
 * the pay date. The row actions: Audit (request page, pending audit), Pay and Void
 * (pending payment), Detail.
 */
function formColumns(
  ns: Ns,
  t: (key: string) => string,
  on: {
    audit?: (r: FormRow) => void;
    pay: (r: FormRow) => void;
    void: (r: FormRow) => void;
    detail: (id: string) => void;
  },
): DataTableColumn<FormRow>[] {
  const col = (key: string) => t(`${ns}.cols.${key}`);
  const date = (key: "createtime" | "paytime", label: string): DataTableColumn<FormRow> => ({
    key,
    label: col(label),
    render: (r) => formatDate(r[key]),
  });
  return [
    { key: "number", label: col("number") },
    { key: "purnumber", label: col("linkedNumber"), render: (r) => dash(r.purnumber) },
    { key: "paymethod", label: col("payMethod"), render: (r) => dash(r.paymethod) },
    { key: "status", label: col("status"), render: (r) => <StatusChip ns={ns} status={r.auditstatus} /> },
    { key: "price", label: col("amount"), align: "end", render: (r) => formatMoney(r.price, currencyOf(r)) },
    { key: "creatorname", label: col("applicant"), render: (r) => dash(r.creatorname) },
    ...(ns === "paymentRequest" ? [date("createtime", "applyDate")] : []),
    { key: "auditorname", label: col("auditor"), render: (r) => dash(r.auditorname) },
    { key: "audittime", label: col("auditDate"), render: (r) => formatDate(r.audittime) },
    ...(ns === "payment" ? [date("paytime", "payDate")] : []),
    { key: "remark", label: col("remark"), render: (r) => dash(r.remark) },
    {
      key: "actions",
      label: col("actions"),
      render: (r) => (
        <RowActions detail={t("common.detail")} onDetail={() => on.detail(r.id)}>
          {r.auditstatus === 0 && on.audit ? (
            <Button size="sm" variant="light" color="primary" onPress={() => on.audit?.(r)}>
              {t(`${ns}.actions.audit`)}
            </Button>
          ) : null}
          {r.auditstatus === 1 ? (
            <>
              <Button size="sm" variant="light" color="primary" onPress={() => on.pay(r)}>
                {t(`${ns}.actions.pay`)}
              </Button>
              <Button size="sm" variant="light" color="danger" onPress={() => on.void(r)}>
                {t(`${ns}.actions.void`)}
              </Button>
            </>
          ) : null}
        </RowActions>
      ),
    },
  ];
}

/** Pay or void one form, after the user confirms in this dialog. */
function RowActionDialog({
  kind,
  ns,
  row,
  onClose,
  onDone,
}: {
  kind: "pay" | "void";
  ns: Ns;
  row: FormRow | null;
  onClose: () => void;
  onDone: () => void;
}) {
  const { t } = useTranslation("funds");
  const [busy, setBusy] = useState(false);
  const pay = kind === "pay";
  const confirm = async () => {
    if (!row) return;
    if (pay) setBusy(true);
    await attempt(
      () => (pay ? formApi.pay([row.id]) : formApi.approveReturn([row.id])),
      t(pay ? `${ns}.toast.paySuccess` : `${ns}.toast.voidSuccess`),
      onDone,
    );
    setBusy(false);
  };
  return (
    <FundsDialog
      isOpen={row !== null}
      onClose={onClose}
      title={pay ? t(`${ns}.payModal.title`, { number: row?.number ?? "" }) : t(`${ns}.voidModal.title`)}
      confirm={
        pay
          ? {
              text: t(`${ns}.payModal.confirm`),
              cancel: t("common.cancel"),
              isLoading: busy,
              onPress: () => void confirm(),
              testId: "pay-confirm",
            }
          : {
              text: ns === "payment" ? t("common.void") : t("paymentRequest.actions.void"),
              cancel: t("common.cancel"),
              color: "danger",
              onPress: () => void confirm(),
            }
      }
    >
      {pay ? (
        <p>
          {t(`${ns}.payModal.amountLine`)}{" "}
          <strong>{t(`${ns}.payModal.amountValue`, { amount: formatMoney(row?.price, currencyOf(row ?? {})) })}</strong>
        </p>
      ) : (
        <p>{t(`${ns}.voidModal.body`)}</p>
      )}
    </FundsDialog>
  );
}

const useDetail = (id: string | null) => {
  const [detail, , loading] = useKeyedLoad<string, Detail | null>(id, formApi.detail, null, toastError);
  return { detail, loading };
};

type DetailForm = NonNullable<Detail["form"]>;
type DetailLines = NonNullable<Detail["paylist"]>;

/** The detail dialog of a form: its fields once loaded, a notice when there is none. */
function FormDetailDialog({
  ns,
  id,
  onClose,
  size,
  gap,
  children,
}: {
  ns: Ns;
  id: string | null;
  onClose: () => void;
  size: "2xl" | "3xl";
  gap: "gap-2" | "gap-3";
  children: (form: DetailForm, lines: DetailLines) => ReactNode;
}) {
  const { t } = useTranslation("funds");
  const { detail, loading } = useDetail(id);
  const form = detail?.form;
  return (
    <FundsDialog
      isOpen={id !== null}
      onClose={onClose}
      size={size}
      scrollBehavior="inside"
      title={t(`${ns}.detail.title`)}
      close={t("common.close")}
    >
      {loading ? (
        <Spinner />
      ) : !form ? (
        <p className="text-sm text-default-500">{t(`${ns}.detail.empty`)}</p>
      ) : (
        <div className={`flex flex-col ${gap}`}>{children(form, detail?.paylist ?? [])}</div>
      )}
    </FundsDialog>
  );
}

/** Number, linked number, pay method, status, the amount (order page only) and remark of a form. */
function FormFields({ ns, form }: { ns: Ns; form: DetailForm }) {
  const { t } = useTranslation("funds");
  return (
    <>
      <Field label={t(`${ns}.detail.number`)}>{form.number}</Field>
      <Field label={t(`${ns}.detail.linkedNumber`)}>{dash(form.purnumber)}</Field>
      <Field label={t(`${ns}.detail.payMethod`)}>{dash(form.paymethod)}</Field>
      <Field label={t(`${ns}.detail.status`)}>
        <StatusChip ns={ns} status={form.auditstatus} />
      </Field>
      {ns === "payment" ? (
        <Field label={t("payment.detail.amount")}>{formatMoney(form.price, currencyOf(form))}</Field>
      ) : null}
      <Field label={t(`${ns}.detail.remark`)}>{dash(form.remark)}</Field>
    </>
  );
}

function OrderDetailDialog({ id, onClose }: { id: string | null; onClose: () => void }) {
  const { t } = useTranslation("funds");
  return (
    <FormDetailDialog ns="payment" id={id} onClose={onClose} size="2xl" gap="gap-2">
      {(form, lines) => (
        <>
          <FormFields ns="payment" form={form} />
          <h3 className="mt-2 font-semibold">{t("payment.detail.detailHeading")}</h3>
          <LinesTable
            currency={currencyOf(form)}
            lines={lines}
            empty={t("payment.detail.detailEmpty")}
            cols={[t("payment.detail.colProject"), t("payment.detail.colAmount"), t("payment.detail.colTime")]}
          />
        </>
      )}
    </FormDetailDialog>
  );
}

/** The pay lines of a form, or `empty` when it has none. */
function LinesTable({
  lines,
  cols,
  empty,
  currency,
}: {
  lines: DetailLines;
  cols: string[];
  empty: string;
  /** The form's currency: its lines are in it. */
  currency: string;
}) {
  if (lines.length === 0) return <p className="text-sm text-default-500">{empty}</p>;
  return (
    <PlainTable
      rows={lines}
      rowKey={(l) => l.id}
      columns={[
        { head: cols[0], cell: (l) => dash(l.projectname) },
        { head: cols[1], cell: (l) => formatMoney(l.payprice, currency), end: true },
        { head: cols[2], cell: (l) => formatDateTime(l.createdate) },
      ]}
    />
  );
}

function RequestDetailDialog({ id, onClose }: { id: string | null; onClose: () => void }) {
  const { t } = useTranslation("funds");
  const cols = (amount: string, time: string) => [
    t("paymentRequest.detail.colProject"),
    t(`paymentRequest.detail.${amount}`),
    t(`paymentRequest.detail.${time}`),
  ];
  return (
    <FormDetailDialog ns="paymentRequest" id={id} onClose={onClose} size="3xl" gap="gap-3">
      {(form, lines) => (
        <>
          <ProgressStrip form={form} />
          <FormFields ns="paymentRequest" form={form} />
          <Field label={t("paymentRequest.detail.productInfo")}>
            <span className="flex items-center gap-2">
              {form.image ? <img src={form.image} alt="" className="h-10 w-10 rounded object-cover" /> : null}
              <span>
                {dash(form.mname)}
                <br />
                <span className="text-xs text-default-500">{dash(form.sku)}</span>
              </span>
            </span>
          </Field>
          <Tabs aria-label={t("paymentRequest.detail.tabAria")} defaultSelectedKey="request">
            <Tab key="request" title={t("paymentRequest.detail.tabRequest")}>
              <LinesTable
                currency={currencyOf(form)}
                lines={lines}
                empty={t("paymentRequest.detail.requestEmpty")}
                cols={cols("colRequestAmount", "colRequestTime")}
              />
            </Tab>
            <Tab key="pay" title={t("paymentRequest.detail.tabPayRecord")}>
              <LinesTable
                currency={currencyOf(form)}
                lines={lines}
                empty={t("paymentRequest.detail.payRecordEmpty")}
                cols={cols("colPayAmount", "colPayTime")}
              />
            </Tab>
          </Tabs>
        </>
      )}
    </FormDetailDialog>
  );
}

/** The request's way: submitted, audited, paid, done; the steps passed are ticked. */
function ProgressStrip({ form }: { form: DetailForm }) {
  const { t } = useTranslation("funds");
  const step = currentStep(form.auditstatus);
  const steps = [
    { label: t("paymentRequest.steps.submit"), who: form.creatorname, when: form.createtime },
    { label: t("paymentRequest.steps.audit"), who: form.auditorname, when: form.audittime },
    { label: t("paymentRequest.steps.pay") },
    { label: t("paymentRequest.steps.done") },
  ];
  return (
    <ol className="flex items-start" data-testid="progress-strip">
      {steps.map((s, i) => {
        const n = i + 1;
        const passed = n < step;
        const current = n === step;
        return (
          <li key={s.label} className="flex flex-1 items-start">
            <div className="flex flex-col items-center text-center">
              <span
                className={`flex h-7 w-7 items-center justify-center rounded-full border text-sm ${
                  passed
                    ? "border-success text-success"
                    : current
                      ? "border-primary bg-primary text-primary-foreground"
                      : "border-default-300 text-default-400"
                }`}
                data-state={passed ? "passed" : current ? "current" : "later"}
              >
                {passed ? "✓" : n}
              </span>
              <span className="mt-1 text-xs font-medium">{s.label}</span>
              {s.who || s.when ? (
                <span className="text-xs text-default-500">
                  {dash(s.who)}
                  <br />
                  {formatDateTime(s.when)}
                </span>
              ) : null}
            </div>
            {i < steps.length - 1 ? (
              <div className={`mx-1 mt-3.5 h-0.5 flex-1 ${passed ? "bg-success" : "bg-default-200"}`} />
            ) : null}
          </li>
        );
      })}
    </ol>
  );
}

export function PaymentOrdersPage() {
  const { t } = useTranslation("funds");
  const methods = usePayMethods();
  const [status, setStatus] = useState("1");
  const filters = useFormFilters();
  const [payRow, setPayRow] = useState<FormRow | null>(null);
  const [voidRow, setVoidRow] = useState<FormRow | null>(null);
  const [detailId, setDetailId] = useState<string | null>(null);
  const list = useFormList({
    status: status === "all" ? "" : status,
    paymethod: filters.paymethod,
    fromDate: filters.fromDate,
    toDate: filters.toDate,
    searchtype: "order",
    search: filters.search,
  });

  const batch = async (kind: "pay" | "void") => {
    const ids = list.ids();
    if (ids.length === 0) {
      toast.error(t("payment.toast.selectAtLeastOne"));
      return;
    }
    if (kind === "void" && !window.confirm(t("payment.confirmDialog.void"))) return;
    await attempt(
      () => (kind === "pay" ? formApi.pay(ids) : formApi.approveReturn(ids)),
      t(kind === "pay" ? "payment.toast.batchPaySuccess" : "payment.toast.batchVoidSuccess"),
      () => list.load(list.page),
    );
  };

  const columns = formColumns("payment", t, { pay: setPayRow, void: setVoidRow, detail: setDetailId });
  const done = () => {
    setPayRow(null);
    setVoidRow(null);
    list.load(list.page);
  };

  return (
    <div className="p-4">
      <PageHeader title={t("payment.title")} description={t("payment.description")} />
      <Tabs aria-label={t("payment.statusTab")} selectedKey={status} onSelectionChange={(k) => setStatus(String(k))}>
        <Tab key="1" title={t("payment.tabs.pending")} />
        <Tab key="2" title={t("payment.tabs.completed")} />
        <Tab key="all" title={t("payment.tabs.all")} />
      </Tabs>
      <FormTable
        ns="payment"
        columns={columns}
        list={list}
        toolbar={
          <>
            <Filters ns="payment" methods={methods} filters={filters} onReset={filters.reset} />
            {status === "1" ? (
              <>
                <Button size="sm" color="primary" onPress={() => void batch("pay")}>
                  {t("payment.actions.pay")}
                </Button>
                <Button size="sm" color="danger" variant="flat" onPress={() => void batch("void")}>
                  {t("payment.actions.void")}
                </Button>
              </>
            ) : null}
          </>
        }
      />
      <RowActionDialog kind="pay" ns="payment" row={payRow} onClose={() => setPayRow(null)} onDone={done} />
      <RowActionDialog kind="void" ns="payment" row={voidRow} onClose={() => setVoidRow(null)} onDone={done} />
      <OrderDetailDialog id={detailId} onClose={() => setDetailId(null)} />
    </div>
  );
}

export function PaymentRequestPage() {
  const { t } = useTranslation("funds");
  const methods = usePayMethods();
  const [status, setStatus] = useState("all");
  const filters = useFormFilters();
  const [dateType, setDateType] = useState("0");
  const [searchtype, setSearchtype] = useState("order");
  const [remark, setRemark] = useState("");
  const [payRow, setPayRow] = useState<FormRow | null>(null);
  const [voidRow, setVoidRow] = useState<FormRow | null>(null);
  const [auditRow, setAuditRow] = useState<FormRow | null>(null);
  const [detailId, setDetailId] = useState<string | null>(null);
  const [batchPayIds, setBatchPayIds] = useState<string[] | null>(null);
  const [changeIds, setChangeIds] = useState<string[] | null>(null);
  const list = useFormList({
    status: status === "all" ? "" : status,
    paymethod: filters.paymethod,
    dateType,
    fromDate: filters.fromDate,
    toDate: filters.toDate,
    searchtype,
    search: filters.search,
    remark,
  });
  const done = () => {
    setPayRow(null);
    setVoidRow(null);
    setAuditRow(null);
    setBatchPayIds(null);
    setChangeIds(null);
    list.load(list.page);
  };

  const selected = (): string[] | undefined => {
    const ids = list.ids();
    if (ids.length === 0) {
      toast.error(t("paymentRequest.toast.selectAtLeastOne"));
      return undefined;
    }
    return ids;
  };

  /** A batch action on the selected rows; with none selected, a notice instead. */
  const onSelected = (use: (ids: string[]) => void) => () => {
    const ids = selected();
    if (ids) use(ids);
  };

  const run = (call: () => Promise<unknown>, success: string) => attempt(call, t(success), done);

  const columns = formColumns("paymentRequest", t, {
    audit: setAuditRow,
    pay: setPayRow,
    void: setVoidRow,
    detail: setDetailId,
  });

  const batchButtons = (
    <>
      {status === "0" ? (
        <>
          <Button
            size="sm"
            color="primary"
            onPress={onSelected(
              (ids) => void run(() => formApi.approve(ids), "paymentRequest.toast.batchApproveSuccess"),
            )}
          >
            {t("paymentRequest.actions.approve")}
          </Button>
          <Button
            size="sm"
            color="danger"
            variant="flat"
            onPress={onSelected(
              (ids) => void run(() => formApi.approveReturn(ids), "paymentRequest.toast.batchRejectSuccess"),
            )}
          >
            {t("paymentRequest.actions.reject")}
          </Button>
        </>
      ) : null}
      {status === "1" ? (
        <>
          <Button size="sm" color="primary" onPress={onSelected(setBatchPayIds)}>
            {t("paymentRequest.actions.pay")}
          </Button>
          <Button
            size="sm"
            color="danger"
            variant="flat"
            onPress={onSelected((ids) => {
              if (window.confirm(t("paymentRequest.confirmDialog.void")))
                void run(() => formApi.approveReturn(ids), "paymentRequest.toast.batchVoidSuccess");
            })}
          >
            {t("paymentRequest.actions.void")}
          </Button>
        </>
      ) : null}
      {status === "0" || status === "1" ? (
        <Button size="sm" variant="flat" onPress={onSelected(setChangeIds)}>
          {t("paymentRequest.actions.changePayMethod")}
        </Button>
      ) : null}
    </>
  );

  return (
    <div className="p-4">
      <PageHeader title={t("paymentRequest.title")} description={t("paymentRequest.description")} />
      <Tabs
        aria-label={t("paymentRequest.statusTab")}
        selectedKey={status}
        onSelectionChange={(k) => setStatus(String(k))}
      >
        <Tab key="all" title={t("paymentRequest.tabs.all")} />
        <Tab key="0" title={t("paymentRequest.tabs.pendingAudit")} />
        <Tab key="1" title={t("paymentRequest.tabs.pendingPay")} />
        <Tab key="2" title={t("paymentRequest.tabs.completed")} />
        <Tab key="3" title={t("paymentRequest.tabs.rejected")} />
      </Tabs>
      <FormTable
        ns="paymentRequest"
        columns={columns}
        list={list}
        toolbar={
          <>
            <Filters
              ns="paymentRequest"
              methods={methods}
              filters={filters}
              before={
                <Select
                  className="w-40"
                  size="sm"
                  aria-label={t("paymentRequest.filters.dateType")}
                  selectedKeys={[dateType]}
                  disallowEmptySelection
                  onSelectionChange={(keys) => setDateType(firstKey(keys, "0"))}
                >
                  <SelectItem key="0">{t("paymentRequest.dateTypes.apply")}</SelectItem>
                  <SelectItem key="1">{t("paymentRequest.dateTypes.estimatedPay")}</SelectItem>
                  <SelectItem key="2">{t("paymentRequest.dateTypes.actualPay")}</SelectItem>
                </Select>
              }
              after={
                <>
                  <Select
                    className="w-32"
                    size="sm"
                    aria-label={t("paymentRequest.filters.searchType")}
                    selectedKeys={[searchtype]}
                    disallowEmptySelection
                    onSelectionChange={(keys) => setSearchtype(firstKey(keys, "order"))}
                  >
                    <SelectItem key="order">{t("paymentRequest.filters.searchByNumber")}</SelectItem>
                    <SelectItem key="purchase">{t("paymentRequest.filters.searchByLinked")}</SelectItem>
                  </Select>
                  <SearchField
                    className="w-40"
                    aria-label={t("paymentRequest.filters.remarkAria")}
                    placeholder={t("paymentRequest.filters.remarkPlaceholder")}
                    value={remark}
                    onValueChange={setRemark}
                  />
                </>
              }
              onReset={() => {
                filters.reset();
                setRemark("");
              }}
            />
            {batchButtons}
          </>
        }
      />
      <RowActionDialog kind="pay" ns="paymentRequest" row={payRow} onClose={() => setPayRow(null)} onDone={done} />
      <RowActionDialog kind="void" ns="paymentRequest" row={voidRow} onClose={() => setVoidRow(null)} onDone={done} />
      <AuditDialog row={auditRow} onClose={() => setAuditRow(null)} onDone={done} />
      <RequestDetailDialog id={detailId} onClose={() => setDetailId(null)} />
      <BatchPayDialog ids={batchPayIds} onClose={() => setBatchPayIds(null)} onDone={done} />
      <ChangeMethodDialog ids={changeIds} onClose={() => setChangeIds(null)} onDone={done} />
    </div>
  );
}

function AuditDialog({ row, onClose, onDone }: { row: FormRow | null; onClose: () => void; onDone: () => void }) {
  const { t } = useTranslation("funds");
  const [result, setResult] = useState("1");
  const [remark, setRemark] = useState("");
  const [shown, setShown] = useState<FormRow | null>(null);
  if (row && shown !== row) {
    setShown(row);
    setResult("1");
    setRemark((row.remark ?? "").slice(0, 50));
  }
  const confirm = async () => {
    if (!row) return;
    await attempt(
      async () => {
        await (result === "1" ? formApi.approve([row.id]) : formApi.approveReturn([row.id]));
        await formApi.remark(row.id, remark);
      },
      t(result === "1" ? "paymentRequest.toast.auditPassSuccess" : "paymentRequest.toast.auditRejectSuccess"),
      onDone,
    );
  };
  return (
    <FundsDialog
      isOpen={row !== null}
      onClose={onClose}
      title={t("paymentRequest.auditModal.title", { number: row?.number ?? "" })}
      confirm={{ text: t("common.confirm"), cancel: t("common.cancel"), onPress: () => void confirm() }}
    >
      <RadioGroup
        label={t("paymentRequest.auditModal.result")}
        orientation="horizontal"
        value={result}
        onValueChange={setResult}
      >
        <Radio value="1">{t("paymentRequest.auditModal.pass")}</Radio>
        <Radio value="2">{t("paymentRequest.auditModal.reject")}</Radio>
      </RadioGroup>
      <Textarea
        label={t("paymentRequest.auditModal.remark")}
        maxLength={50}
        value={remark}
        onValueChange={(v) => setRemark(v.slice(0, 50))}
      />
    </FundsDialog>
  );
}

function BatchPayDialog({ ids, onClose, onDone }: { ids: string[] | null; onClose: () => void; onDone: () => void }) {
  const { t } = useTranslation("funds");
  const [lines, , loading] = useKeyedLoad<string[], PayLine[]>(ids, formApi.lines, [], toastError);
  const confirm = async () => {
    if (!ids) return;
    await attempt(() => formApi.pay(ids), t("paymentRequest.toast.batchPaySuccess"), onDone);
  };
  const cell = (head: string, value: (l: PayLine) => ReactNode, end?: boolean): PlainColumn<PayLine> => ({
    head,
    cell: value,
    end,
  });
  const columns = [
    cell(t("paymentRequest.detail.productInfo"), (l) =>
      l.image ? <img src={l.image} alt="" className="h-10 w-10 rounded object-cover" /> : "—",
    ),
    cell(t("paymentRequest.detail.productInfo"), (l) => (
      <>
        {dash(l.mname)}
        <br />
        <span className="text-xs text-default-500">{dash(l.sku)}</span>
      </>
    )),
    cell(t("paymentRequest.cols.number"), (l) => dash(l.number)),
    cell(t("paymentRequest.cols.linkedNumber"), (l) => dash(l.purnumber)),
    cell(t("paymentRequest.cols.applicant"), (l) => dash(l.creatorname)),
    cell(t("paymentRequest.detail.colRequestTime"), (l) => formatDateTime(l.createtime)),
    cell(t("paymentRequest.detail.colProject"), (l) => dash(l.project)),
    cell(t("paymentRequest.detail.colPayAmount"), (l) => formatMoney(l.payprice, currencyOf(l)), true),
    cell(t("paymentRequest.cols.payMethod"), (l) => dash(l.paymethod)),
  ];
  return (
    <FundsDialog
      isOpen={ids !== null}
      onClose={onClose}
      size="5xl"
      scrollBehavior="inside"
      title={t("paymentRequest.detail.title")}
      confirm={{
        text: t("common.confirm"),
        cancel: t("common.cancel"),
        isDisabled: loading || lines.length === 0,
        onPress: () => void confirm(),
      }}
    >
      {loading ? (
        <Spinner />
      ) : lines.length === 0 ? (
        <p className="text-sm text-default-500">{t("paymentRequest.detail.payRecordEmpty")}</p>
      ) : (
        <PlainTable
          testId="batch-pay-lines"
          columns={columns}
          rows={lines}
          rowKey={(_, i) => i}
          footer={
            <tr className="border-t border-default-200 font-bold">
              <td colSpan={7} className="py-1">
                {t("paymentRequest.detail.colPayAmount")}
              </td>
              <td className="py-1 text-right" data-testid="batch-pay-total">
                {totalsByCurrency(lines, (l) => l.payprice).map((s) => (
                  <div key={s.currency}>{formatMoney(s.amount, s.currency)}</div>
                ))}
              </td>
              <td />
            </tr>
          }
        />
      )}
    </FundsDialog>
  );
}

function ChangeMethodDialog({
  ids,
  onClose,
  onDone,
}: {
  ids: string[] | null;
  onClose: () => void;
  onDone: () => void;
}) {
  const { t } = useTranslation("funds");
  const [methods, setMethods] = useState<PaymentMethod[]>([]);
  const [method, setMethod] = useState("");
  const [accounts, setAccounts] = useState<{ id: string; name: string; isdefault?: boolean }[]>([]);
  const [account, setAccount] = useState("");

  const pickMethod = useCallback((id: string) => {
    setMethod(id);
    setAccounts([]);
    setAccount("");
    if (!id) return;
    accountApi.paymentAccounts(id).then(
      (list) => {
        setAccounts(list);
        setAccount(list.find((a) => a.isdefault)?.id ?? "");
      },
      (err: unknown) => {
        toastError(err);
        setAccounts([]);
      },
    );
  }, []);

  useEffect(() => {
    if (!ids) return;
    accountApi.methods().then((list) => {
      setMethods(list);
      pickMethod(list[0]?.id ?? "");
    }, toastError);
  }, [ids, pickMethod]);

  const confirm = async () => {
    if (!ids) return;
    if (!method) {
      toast.error(t("paymentRequest.toast.payMethodRequired"));
      return;
    }
    await attempt(() => formApi.updatePay(method, account, ids), t("paymentRequest.toast.batchChangeSuccess"), onDone);
  };

  return (
    <FundsDialog
      isOpen={ids !== null}
      onClose={onClose}
      title={t("paymentRequest.payTypeModal.title")}
      confirm={{ text: t("common.confirm"), cancel: t("common.cancel"), onPress: () => void confirm() }}
    >
      <Select
        label={t("paymentRequest.payTypeModal.payMethod")}
        selectedKeys={method ? [method] : []}
        onSelectionChange={(keys) => pickMethod(firstKey(keys))}
      >
        {methods.map((m) => (
          <SelectItem key={m.id}>{m.name}</SelectItem>
        ))}
      </Select>
      {accounts.length > 1 ? (
        <Select
          label={t("paymentRequest.payTypeModal.payAccount")}
          selectedKeys={account ? [account] : []}
          onSelectionChange={(keys) => setAccount(firstKey(keys))}
        >
          {accounts.map((a) => (
            <SelectItem key={a.id}>{a.name}</SelectItem>
          ))}
        </Select>
      ) : null}
    </FundsDialog>
  );
}
