/** "/funds/payment" (payment orders) and "/funds/payment-request" (payment requests): one record family, two pages. */
import {
  Button,
  Chip,
  Input,
  Modal,
  ModalBody,
  ModalContent,
  ModalFooter,
  ModalHeader,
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
import { useCallback, useEffect, useRef, useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { errorMessage, formatDate, formatDateTime, formatMoney, getJson, postJson } from "../../core/api";
import { toast } from "../../core/toast/toast";
import { DataTable, type DataTableColumn } from "../../core/ui/DataTable";
import { PageHeader } from "../../core/ui/PageHeader";
import { accountApi, arrayOf, omitEmpty, pageOf, type PaymentMethod } from "./api";
import { currentStep, linesTotal } from "./rules";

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

function useFormList(ns: Ns, body: Record<string, unknown>) {
  const [page, setPage] = useState(1);
  const [rows, setRows] = useState<FormRow[]>([]);
  const [total, setTotal] = useState(0);
  const [loading, setLoading] = useState(false);
  const [selection, setSelection] = useState<Selection>(new Set());
  const seq = useRef(0);
  const key = JSON.stringify(body);
  const load = useCallback(
    (p: number) => {
      const mine = ++seq.current;
      setPage(p);
      setSelection(new Set());
      setLoading(true);
      formApi.list({ ...JSON.parse(key), page: p, limit: PAGE_SIZE }).then(
        (r) => {
          if (mine !== seq.current) return;
          setRows(r.records);
          setTotal(r.total);
          setLoading(false);
        },
        (err: unknown) => {
          if (mine !== seq.current) return;
          toast.error(errorMessage(err));
          setRows([]);
          setTotal(0);
          setLoading(false);
        },
      );
    },
    [key],
  );
  useEffect(() => load(1), [load]);
  const ids = (): string[] =>
    selection === "all" ? rows.map((r) => String(r.id)) : Array.from(selection as Set<string>).map(String);
  void ns;
  return { page, rows, total, loading, selection, setSelection, load, ids };
}

function usePayMethods() {
  const [methods, setMethods] = useState<PaymentMethod[]>([]);
  useEffect(() => {
    accountApi.methods().then(setMethods, (err: unknown) => toast.error(errorMessage(err)));
  }, []);
  return methods;
}

function Filters({
  ns,
  methods,
  paymethod,
  setPaymethod,
  fromDate,
  setFromDate,
  toDate,
  setToDate,
  search,
  setSearch,
  before,
  after,
  onReset,
}: {
  ns: Ns;
  methods: PaymentMethod[];
  paymethod: string;
  setPaymethod: (v: string) => void;
  fromDate: string;
  setFromDate: (v: string) => void;
  toDate: string;
  setToDate: (v: string) => void;
  search: string;
  setSearch: (v: string) => void;
  before?: ReactNode;
  after?: ReactNode;
  onReset: () => void;
}) {
  const { t } = useTranslation("funds");
  return (
    <>
      <Select
        className="w-40"
        size="sm"
        aria-label={t(`${ns}.filters.payMethod`)}
        placeholder={t(`${ns}.filters.payMethod`)}
        selectedKeys={paymethod ? [paymethod] : []}
        onSelectionChange={(keys) => setPaymethod(String(Array.from(keys as Set<string>)[0] ?? ""))}
      >
        {methods.map((m) => (
          <SelectItem key={m.id}>{m.name}</SelectItem>
        ))}
      </Select>
      {before}
      <Input
        className="w-40"
        size="sm"
        type="date"
        aria-label={t("common.filters.fromDate")}
        value={fromDate}
        onValueChange={setFromDate}
      />
      <Input
        className="w-40"
        size="sm"
        type="date"
        aria-label={t("common.filters.toDate")}
        value={toDate}
        onValueChange={setToDate}
      />
      <Input
        className="w-52"
        size="sm"
        isClearable
        aria-label={t(`${ns}.filters.searchAria`)}
        placeholder={t(`${ns}.filters.searchPlaceholder`)}
        value={search}
        onValueChange={setSearch}
      />
      {after}
      <Button size="sm" variant="flat" onPress={onReset}>
        {t("common.reset")}
      </Button>
    </>
  );
}

function PayDialog({
  ns,
  row,
  onClose,
  onDone,
}: {
  ns: Ns;
  row: FormRow | null;
  onClose: () => void;
  onDone: () => void;
}) {
  const { t } = useTranslation("funds");
  const [busy, setBusy] = useState(false);
  const confirm = async () => {
    if (!row) return;
    setBusy(true);
    try {
      await formApi.pay([row.id]);
      toast.success(t(`${ns}.toast.paySuccess`));
      onDone();
    } catch (err) {
      toast.error(errorMessage(err));
    } finally {
      setBusy(false);
    }
  };
  return (
    <Modal isOpen={row !== null} onClose={onClose}>
      <ModalContent>
        <ModalHeader>{t(`${ns}.payModal.title`, { number: row?.number ?? "" })}</ModalHeader>
        <ModalBody>
          <p>
            {t(`${ns}.payModal.amountLine`)}{" "}
            <strong>{t(`${ns}.payModal.amountValue`, { amount: formatMoney(row?.price) })}</strong>
          </p>
        </ModalBody>
        <ModalFooter>
          <Button variant="flat" onPress={onClose}>
            {t("common.cancel")}
          </Button>
          <Button color="primary" isLoading={busy} onPress={() => void confirm()} data-testid="pay-confirm">
            {t(`${ns}.payModal.confirm`)}
          </Button>
        </ModalFooter>
      </ModalContent>
    </Modal>
  );
}

function VoidDialog({
  ns,
  row,
  onClose,
  onDone,
}: {
  ns: Ns;
  row: FormRow | null;
  onClose: () => void;
  onDone: () => void;
}) {
  const { t } = useTranslation("funds");
  const confirm = async () => {
    if (!row) return;
    try {
      await formApi.approveReturn([row.id]);
      toast.success(t(`${ns}.toast.voidSuccess`));
      onDone();
    } catch (err) {
      toast.error(errorMessage(err));
    }
  };
  return (
    <Modal isOpen={row !== null} onClose={onClose}>
      <ModalContent>
        <ModalHeader>{t(`${ns}.voidModal.title`)}</ModalHeader>
        <ModalBody>
          <p>{t(`${ns}.voidModal.body`)}</p>
        </ModalBody>
        <ModalFooter>
          <Button variant="flat" onPress={onClose}>
            {t("common.cancel")}
          </Button>
          <Button color="danger" onPress={() => void confirm()}>
            {ns === "payment" ? t("common.void") : t("paymentRequest.actions.void")}
          </Button>
        </ModalFooter>
      </ModalContent>
    </Modal>
  );
}

function useDetail(id: string | null) {
  const [detail, setDetail] = useState<Detail | null>(null);
  const [loading, setLoading] = useState(false);
  useEffect(() => {
    if (!id) return;
    let live = true;
    setLoading(true);
    setDetail(null);
    formApi.detail(id).then(
      (d) => {
        if (!live) return;
        setDetail(d);
        setLoading(false);
      },
      (err: unknown) => {
        if (!live) return;
        toast.error(errorMessage(err));
        setDetail(null);
        setLoading(false);
      },
    );
    return () => {
      live = false;
    };
  }, [id]);
  return { detail, loading };
}

function Field({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div className="flex gap-2 text-sm">
      <span className="w-28 shrink-0 text-default-500">{label}</span>
      <span className="min-w-0 break-words">{children}</span>
    </div>
  );
}

function OrderDetailDialog({ id, onClose }: { id: string | null; onClose: () => void }) {
  const { t } = useTranslation("funds");
  const { detail, loading } = useDetail(id);
  const form = detail?.form;
  const lines = detail?.paylist ?? [];
  return (
    <Modal isOpen={id !== null} onClose={onClose} size="2xl" scrollBehavior="inside">
      <ModalContent>
        <ModalHeader>{t("payment.detail.title")}</ModalHeader>
        <ModalBody>
          {loading ? (
            <Spinner />
          ) : !form ? (
            <p className="text-sm text-default-500">{t("payment.detail.empty")}</p>
          ) : (
            <div className="flex flex-col gap-2">
              <Field label={t("payment.detail.number")}>{form.number}</Field>
              <Field label={t("payment.detail.linkedNumber")}>{dash(form.purnumber)}</Field>
              <Field label={t("payment.detail.payMethod")}>{dash(form.paymethod)}</Field>
              <Field label={t("payment.detail.status")}>
                <StatusChip ns="payment" status={form.auditstatus} />
              </Field>
              <Field label={t("payment.detail.amount")}>{formatMoney(form.price)}</Field>
              <Field label={t("payment.detail.remark")}>{dash(form.remark)}</Field>
              <h3 className="mt-2 font-semibold">{t("payment.detail.detailHeading")}</h3>
              {lines.length === 0 ? (
                <p className="text-sm text-default-500">{t("payment.detail.detailEmpty")}</p>
              ) : (
                <LinesTable
                  lines={lines}
                  cols={[t("payment.detail.colProject"), t("payment.detail.colAmount"), t("payment.detail.colTime")]}
                />
              )}
            </div>
          )}
        </ModalBody>
        <ModalFooter>
          <Button variant="flat" onPress={onClose}>
            {t("common.close")}
          </Button>
        </ModalFooter>
      </ModalContent>
    </Modal>
  );
}

function LinesTable({ lines, cols }: { lines: NonNullable<Detail["paylist"]>; cols: string[] }) {
  return (
    <table className="w-full text-sm">
      <thead>
        <tr className="text-left text-default-500">
          <th className="py-1">{cols[0]}</th>
          <th className="py-1 text-right">{cols[1]}</th>
          <th className="py-1">{cols[2]}</th>
        </tr>
      </thead>
      <tbody>
        {lines.map((l) => (
          <tr key={l.id} className="border-t border-default-100">
            <td className="py-1">{dash(l.projectname)}</td>
            <td className="py-1 text-right">{formatMoney(l.payprice)}</td>
            <td className="py-1">{formatDateTime(l.createdate)}</td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}

function RequestDetailDialog({ id, onClose }: { id: string | null; onClose: () => void }) {
  const { t } = useTranslation("funds");
  const { detail, loading } = useDetail(id);
  const form = detail?.form;
  const lines = detail?.paylist ?? [];
  const step = currentStep(form?.auditstatus);
  const steps = [
    { label: t("paymentRequest.steps.submit"), who: form?.creatorname, when: form?.createtime },
    { label: t("paymentRequest.steps.audit"), who: form?.auditorname, when: form?.audittime },
    { label: t("paymentRequest.steps.pay") },
    { label: t("paymentRequest.steps.done") },
  ];
  return (
    <Modal isOpen={id !== null} onClose={onClose} size="3xl" scrollBehavior="inside">
      <ModalContent>
        <ModalHeader>{t("paymentRequest.detail.title")}</ModalHeader>
        <ModalBody>
          {loading ? (
            <Spinner />
          ) : !form ? (
            <p className="text-sm text-default-500">{t("paymentRequest.detail.empty")}</p>
          ) : (
            <div className="flex flex-col gap-3">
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
              <Field label={t("paymentRequest.detail.number")}>{form.number}</Field>
              <Field label={t("paymentRequest.detail.linkedNumber")}>{dash(form.purnumber)}</Field>
              <Field label={t("paymentRequest.detail.payMethod")}>{dash(form.paymethod)}</Field>
              <Field label={t("paymentRequest.detail.status")}>
                <StatusChip ns="paymentRequest" status={form.auditstatus} />
              </Field>
              <Field label={t("paymentRequest.detail.remark")}>{dash(form.remark)}</Field>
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
                  {lines.length === 0 ? (
                    <p className="text-sm text-default-500">{t("paymentRequest.detail.requestEmpty")}</p>
                  ) : (
                    <LinesTable
                      lines={lines}
                      cols={[
                        t("paymentRequest.detail.colProject"),
                        t("paymentRequest.detail.colRequestAmount"),
                        t("paymentRequest.detail.colRequestTime"),
                      ]}
                    />
                  )}
                </Tab>
                <Tab key="pay" title={t("paymentRequest.detail.tabPayRecord")}>
                  {lines.length === 0 ? (
                    <p className="text-sm text-default-500">{t("paymentRequest.detail.payRecordEmpty")}</p>
                  ) : (
                    <LinesTable
                      lines={lines}
                      cols={[
                        t("paymentRequest.detail.colProject"),
                        t("paymentRequest.detail.colPayAmount"),
                        t("paymentRequest.detail.colPayTime"),
                      ]}
                    />
                  )}
                </Tab>
              </Tabs>
            </div>
          )}
        </ModalBody>
        <ModalFooter>
          <Button variant="flat" onPress={onClose}>
            {t("common.close")}
          </Button>
        </ModalFooter>
      </ModalContent>
    </Modal>
  );
}

export function PaymentOrdersPage() {
  const { t } = useTranslation("funds");
  const methods = usePayMethods();
  const [status, setStatus] = useState("1");
  const [paymethod, setPaymethod] = useState("");
  const [fromDate, setFromDate] = useState("");
  const [toDate, setToDate] = useState("");
  const [search, setSearch] = useState("");
  const [payRow, setPayRow] = useState<FormRow | null>(null);
  const [voidRow, setVoidRow] = useState<FormRow | null>(null);
  const [detailId, setDetailId] = useState<string | null>(null);
  const list = useFormList("payment", {
    status: status === "all" ? "" : status,
    paymethod,
    fromDate,
    toDate,
    searchtype: "order",
    search,
  });

  const batch = async (kind: "pay" | "void") => {
    const ids = list.ids();
    if (ids.length === 0) {
      toast.error(t("payment.toast.selectAtLeastOne"));
      return;
    }
    if (kind === "void" && !window.confirm(t("payment.confirmDialog.void"))) return;
    try {
      await (kind === "pay" ? formApi.pay(ids) : formApi.approveReturn(ids));
      toast.success(t(kind === "pay" ? "payment.toast.batchPaySuccess" : "payment.toast.batchVoidSuccess"));
      list.load(list.page);
    } catch (err) {
      toast.error(errorMessage(err));
    }
  };

  const columns: DataTableColumn<FormRow>[] = [
    { key: "number", label: t("payment.cols.number") },
    { key: "purnumber", label: t("payment.cols.linkedNumber"), render: (r) => dash(r.purnumber) },
    { key: "paymethod", label: t("payment.cols.payMethod"), render: (r) => dash(r.paymethod) },
    {
      key: "status",
      label: t("payment.cols.status"),
      render: (r) => <StatusChip ns="payment" status={r.auditstatus} />,
    },
    { key: "price", label: t("payment.cols.amount"), align: "end", render: (r) => formatMoney(r.price) },
    { key: "creatorname", label: t("payment.cols.applicant"), render: (r) => dash(r.creatorname) },
    { key: "auditorname", label: t("payment.cols.auditor"), render: (r) => dash(r.auditorname) },
    { key: "audittime", label: t("payment.cols.auditDate"), render: (r) => formatDate(r.audittime) },
    { key: "paytime", label: t("payment.cols.payDate"), render: (r) => formatDate(r.paytime) },
    { key: "remark", label: t("payment.cols.remark"), render: (r) => dash(r.remark) },
    {
      key: "actions",
      label: t("payment.cols.actions"),
      render: (r) => (
        <div className="flex gap-1">
          {r.auditstatus === 1 ? (
            <>
              <Button size="sm" variant="light" color="primary" onPress={() => setPayRow(r)}>
                {t("payment.actions.pay")}
              </Button>
              <Button size="sm" variant="light" color="danger" onPress={() => setVoidRow(r)}>
                {t("payment.actions.void")}
              </Button>
            </>
          ) : null}
          <Button size="sm" variant="light" onPress={() => setDetailId(r.id)}>
            {t("common.detail")}
          </Button>
        </div>
      ),
    },
  ];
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
      <div className="mt-3">
        <DataTable
          ariaLabel={t("payment.ariaLabel")}
          columns={columns}
          rows={list.rows}
          loading={list.loading}
          emptyText={t("payment.empty")}
          selectionMode="multiple"
          selectedKeys={list.selection}
          onSelectionChange={list.setSelection}
          toolbar={
            <>
              <Filters
                ns="payment"
                methods={methods}
                paymethod={paymethod}
                setPaymethod={setPaymethod}
                fromDate={fromDate}
                setFromDate={setFromDate}
                toDate={toDate}
                setToDate={setToDate}
                search={search}
                setSearch={setSearch}
                onReset={() => {
                  setPaymethod("");
                  setFromDate("");
                  setToDate("");
                  setSearch("");
                }}
              />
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
          page={list.page}
          pageSize={PAGE_SIZE}
          total={list.total}
          onPageChange={list.load}
        />
      </div>
      <PayDialog ns="payment" row={payRow} onClose={() => setPayRow(null)} onDone={done} />
      <VoidDialog ns="payment" row={voidRow} onClose={() => setVoidRow(null)} onDone={done} />
      <OrderDetailDialog id={detailId} onClose={() => setDetailId(null)} />
    </div>
  );
}

export function PaymentRequestPage() {
  const { t } = useTranslation("funds");
  const methods = usePayMethods();
  const [status, setStatus] = useState("all");
  const [paymethod, setPaymethod] = useState("");
  const [dateType, setDateType] = useState("0");
  const [fromDate, setFromDate] = useState("");
  const [toDate, setToDate] = useState("");
  const [searchtype, setSearchtype] = useState("order");
  const [search, setSearch] = useState("");
  const [remark, setRemark] = useState("");
  const [payRow, setPayRow] = useState<FormRow | null>(null);
  const [voidRow, setVoidRow] = useState<FormRow | null>(null);
  const [auditRow, setAuditRow] = useState<FormRow | null>(null);
  const [detailId, setDetailId] = useState<string | null>(null);
  const [batchPayIds, setBatchPayIds] = useState<string[] | null>(null);
  const [changeIds, setChangeIds] = useState<string[] | null>(null);
  const list = useFormList("paymentRequest", {
    status: status === "all" ? "" : status,
    paymethod,
    dateType,
    fromDate,
    toDate,
    searchtype,
    search,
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

  const run = async (call: () => Promise<unknown>, success: string) => {
    try {
      await call();
      toast.success(t(success));
      done();
    } catch (err) {
      toast.error(errorMessage(err));
    }
  };

  const columns: DataTableColumn<FormRow>[] = [
    { key: "number", label: t("paymentRequest.cols.number") },
    { key: "purnumber", label: t("paymentRequest.cols.linkedNumber"), render: (r) => dash(r.purnumber) },
    { key: "paymethod", label: t("paymentRequest.cols.payMethod"), render: (r) => dash(r.paymethod) },
    {
      key: "status",
      label: t("paymentRequest.cols.status"),
      render: (r) => <StatusChip ns="paymentRequest" status={r.auditstatus} />,
    },
    { key: "price", label: t("paymentRequest.cols.amount"), align: "end", render: (r) => formatMoney(r.price) },
    { key: "creatorname", label: t("paymentRequest.cols.applicant"), render: (r) => dash(r.creatorname) },
    { key: "createtime", label: t("paymentRequest.cols.applyDate"), render: (r) => formatDate(r.createtime) },
    { key: "auditorname", label: t("paymentRequest.cols.auditor"), render: (r) => dash(r.auditorname) },
    { key: "audittime", label: t("paymentRequest.cols.auditDate"), render: (r) => formatDate(r.audittime) },
    { key: "remark", label: t("paymentRequest.cols.remark"), render: (r) => dash(r.remark) },
    {
      key: "actions",
      label: t("paymentRequest.cols.actions"),
      render: (r) => (
        <div className="flex gap-1">
          {r.auditstatus === 0 ? (
            <Button size="sm" variant="light" color="primary" onPress={() => setAuditRow(r)}>
              {t("paymentRequest.actions.audit")}
            </Button>
          ) : null}
          {r.auditstatus === 1 ? (
            <>
              <Button size="sm" variant="light" color="primary" onPress={() => setPayRow(r)}>
                {t("paymentRequest.actions.pay")}
              </Button>
              <Button size="sm" variant="light" color="danger" onPress={() => setVoidRow(r)}>
                {t("paymentRequest.actions.void")}
              </Button>
            </>
          ) : null}
          <Button size="sm" variant="light" onPress={() => setDetailId(r.id)}>
            {t("common.detail")}
          </Button>
        </div>
      ),
    },
  ];

  const batchButtons = (
    <>
      {status === "0" ? (
        <>
          <Button
            size="sm"
            color="primary"
            onPress={() => {
              const ids = selected();
              if (ids) void run(() => formApi.approve(ids), "paymentRequest.toast.batchApproveSuccess");
            }}
          >
            {t("paymentRequest.actions.approve")}
          </Button>
          <Button
            size="sm"
            color="danger"
            variant="flat"
            onPress={() => {
              const ids = selected();
              if (ids) void run(() => formApi.approveReturn(ids), "paymentRequest.toast.batchRejectSuccess");
            }}
          >
            {t("paymentRequest.actions.reject")}
          </Button>
        </>
      ) : null}
      {status === "1" ? (
        <>
          <Button
            size="sm"
            color="primary"
            onPress={() => {
              const ids = selected();
              if (ids) setBatchPayIds(ids);
            }}
          >
            {t("paymentRequest.actions.pay")}
          </Button>
          <Button
            size="sm"
            color="danger"
            variant="flat"
            onPress={() => {
              const ids = selected();
              if (ids && window.confirm(t("paymentRequest.confirmDialog.void")))
                void run(() => formApi.approveReturn(ids), "paymentRequest.toast.batchVoidSuccess");
            }}
          >
            {t("paymentRequest.actions.void")}
          </Button>
        </>
      ) : null}
      {status === "0" || status === "1" ? (
        <Button
          size="sm"
          variant="flat"
          onPress={() => {
            const ids = selected();
            if (ids) setChangeIds(ids);
          }}
        >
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
      <div className="mt-3">
        <DataTable
          ariaLabel={t("paymentRequest.ariaLabel")}
          columns={columns}
          rows={list.rows}
          loading={list.loading}
          emptyText={t("paymentRequest.empty")}
          selectionMode="multiple"
          selectedKeys={list.selection}
          onSelectionChange={list.setSelection}
          toolbar={
            <>
              <Filters
                ns="paymentRequest"
                methods={methods}
                paymethod={paymethod}
                setPaymethod={setPaymethod}
                fromDate={fromDate}
                setFromDate={setFromDate}
                toDate={toDate}
                setToDate={setToDate}
                search={search}
                setSearch={setSearch}
                before={
                  <Select
                    className="w-40"
                    size="sm"
                    aria-label={t("paymentRequest.filters.dateType")}
                    selectedKeys={[dateType]}
                    disallowEmptySelection
                    onSelectionChange={(keys) => setDateType(String(Array.from(keys as Set<string>)[0] ?? "0"))}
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
                      onSelectionChange={(keys) => setSearchtype(String(Array.from(keys as Set<string>)[0] ?? "order"))}
                    >
                      <SelectItem key="order">{t("paymentRequest.filters.searchByNumber")}</SelectItem>
                      <SelectItem key="purchase">{t("paymentRequest.filters.searchByLinked")}</SelectItem>
                    </Select>
                    <Input
                      className="w-40"
                      size="sm"
                      isClearable
                      aria-label={t("paymentRequest.filters.remarkAria")}
                      placeholder={t("paymentRequest.filters.remarkPlaceholder")}
                      value={remark}
                      onValueChange={setRemark}
                    />
                  </>
                }
                onReset={() => {
                  setPaymethod("");
                  setFromDate("");
                  setToDate("");
                  setSearch("");
                  setRemark("");
                }}
              />
              {batchButtons}
            </>
          }
          page={list.page}
          pageSize={PAGE_SIZE}
          total={list.total}
          onPageChange={list.load}
        />
      </div>
      <PayDialog ns="paymentRequest" row={payRow} onClose={() => setPayRow(null)} onDone={done} />
      <VoidDialog ns="paymentRequest" row={voidRow} onClose={() => setVoidRow(null)} onDone={done} />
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
    try {
      await (result === "1" ? formApi.approve([row.id]) : formApi.approveReturn([row.id]));
      await formApi.remark(row.id, remark);
      toast.success(
        t(result === "1" ? "paymentRequest.toast.auditPassSuccess" : "paymentRequest.toast.auditRejectSuccess"),
      );
      onDone();
    } catch (err) {
      toast.error(errorMessage(err));
    }
  };
  return (
    <Modal isOpen={row !== null} onClose={onClose}>
      <ModalContent>
        <ModalHeader>{t("paymentRequest.auditModal.title", { number: row?.number ?? "" })}</ModalHeader>
        <ModalBody>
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
        </ModalBody>
        <ModalFooter>
          <Button variant="flat" onPress={onClose}>
            {t("common.cancel")}
          </Button>
          <Button color="primary" onPress={() => void confirm()}>
            {t("common.confirm")}
          </Button>
        </ModalFooter>
      </ModalContent>
    </Modal>
  );
}

function BatchPayDialog({ ids, onClose, onDone }: { ids: string[] | null; onClose: () => void; onDone: () => void }) {
  const { t } = useTranslation("funds");
  const [lines, setLines] = useState<PayLine[]>([]);
  const [loading, setLoading] = useState(false);
  useEffect(() => {
    if (!ids) return;
    let live = true;
    setLoading(true);
    setLines([]);
    formApi.lines(ids).then(
      (l) => {
        if (!live) return;
        setLines(l);
        setLoading(false);
      },
      (err: unknown) => {
        if (!live) return;
        toast.error(errorMessage(err));
        setLines([]);
        setLoading(false);
      },
    );
    return () => {
      live = false;
    };
  }, [ids]);
  const confirm = async () => {
    if (!ids) return;
    try {
      await formApi.pay(ids);
      toast.success(t("paymentRequest.toast.batchPaySuccess"));
      onDone();
    } catch (err) {
      toast.error(errorMessage(err));
    }
  };
  const heads = [
    t("paymentRequest.detail.productInfo"),
    t("paymentRequest.detail.productInfo"),
    t("paymentRequest.cols.number"),
    t("paymentRequest.cols.linkedNumber"),
    t("paymentRequest.cols.applicant"),
    t("paymentRequest.detail.colRequestTime"),
    t("paymentRequest.detail.colProject"),
    t("paymentRequest.detail.colPayAmount"),
    t("paymentRequest.cols.payMethod"),
  ];
  return (
    <Modal isOpen={ids !== null} onClose={onClose} size="5xl" scrollBehavior="inside">
      <ModalContent>
        <ModalHeader>{t("paymentRequest.detail.title")}</ModalHeader>
        <ModalBody>
          {loading ? (
            <Spinner />
          ) : lines.length === 0 ? (
            <p className="text-sm text-default-500">{t("paymentRequest.detail.payRecordEmpty")}</p>
          ) : (
            <table className="w-full text-sm" data-testid="batch-pay-lines">
              <thead>
                <tr className="text-left text-default-500">
                  {heads.map((h, i) => (
                    <th key={i} className={`py-1 ${i === 7 ? "text-right" : ""}`}>
                      {h}
                    </th>
                  ))}
                </tr>
              </thead>
              <tbody>
                {lines.map((l, i) => (
                  <tr key={i} className="border-t border-default-100">
                    <td className="py-1">
                      {l.image ? <img src={l.image} alt="" className="h-10 w-10 rounded object-cover" /> : "—"}
                    </td>
                    <td className="py-1">
                      {dash(l.mname)}
                      <br />
                      <span className="text-xs text-default-500">{dash(l.sku)}</span>
                    </td>
                    <td className="py-1">{dash(l.number)}</td>
                    <td className="py-1">{dash(l.purnumber)}</td>
                    <td className="py-1">{dash(l.creatorname)}</td>
                    <td className="py-1">{formatDateTime(l.createtime)}</td>
                    <td className="py-1">{dash(l.project)}</td>
                    <td className="py-1 text-right">{formatMoney(l.payprice)}</td>
                    <td className="py-1">{dash(l.paymethod)}</td>
                  </tr>
                ))}
                <tr className="border-t border-default-200 font-bold">
                  <td colSpan={7} className="py-1">
                    {t("paymentRequest.detail.colPayAmount")}
                  </td>
                  <td className="py-1 text-right">{formatMoney(linesTotal(lines))}</td>
                  <td />
                </tr>
              </tbody>
            </table>
          )}
        </ModalBody>
        <ModalFooter>
          <Button variant="flat" onPress={onClose}>
            {t("common.cancel")}
          </Button>
          <Button color="primary" isDisabled={loading || lines.length === 0} onPress={() => void confirm()}>
            {t("common.confirm")}
          </Button>
        </ModalFooter>
      </ModalContent>
    </Modal>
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
        toast.error(errorMessage(err));
        setAccounts([]);
      },
    );
  }, []);

  useEffect(() => {
    if (!ids) return;
    accountApi.methods().then(
      (list) => {
        setMethods(list);
        pickMethod(list[0]?.id ?? "");
      },
      (err: unknown) => toast.error(errorMessage(err)),
    );
  }, [ids, pickMethod]);

  const confirm = async () => {
    if (!ids) return;
    if (!method) {
      toast.error(t("paymentRequest.toast.payMethodRequired"));
      return;
    }
    try {
      await formApi.updatePay(method, account, ids);
      toast.success(t("paymentRequest.toast.batchChangeSuccess"));
      onDone();
    } catch (err) {
      toast.error(errorMessage(err));
    }
  };

  return (
    <Modal isOpen={ids !== null} onClose={onClose}>
      <ModalContent>
        <ModalHeader>{t("paymentRequest.payTypeModal.title")}</ModalHeader>
        <ModalBody>
          <Select
            label={t("paymentRequest.payTypeModal.payMethod")}
            selectedKeys={method ? [method] : []}
            onSelectionChange={(keys) => pickMethod(String(Array.from(keys as Set<string>)[0] ?? ""))}
          >
            {methods.map((m) => (
              <SelectItem key={m.id}>{m.name}</SelectItem>
            ))}
          </Select>
          {accounts.length > 1 ? (
            <Select
              label={t("paymentRequest.payTypeModal.payAccount")}
              selectedKeys={account ? [account] : []}
              onSelectionChange={(keys) => setAccount(String(Array.from(keys as Set<string>)[0] ?? ""))}
            >
              {accounts.map((a) => (
                <SelectItem key={a.id}>{a.name}</SelectItem>
              ))}
            </Select>
          ) : null}
        </ModalBody>
        <ModalFooter>
          <Button variant="flat" onPress={onClose}>
            {t("common.cancel")}
          </Button>
          <Button color="primary" onPress={() => void confirm()}>
            {t("common.confirm")}
          </Button>
        </ModalFooter>
      </ModalContent>
    </Modal>
  );
}
