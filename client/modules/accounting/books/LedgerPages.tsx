/** The three books: general ledger, subsidiary ledger and subject balance. */
import { Button, Chip, Input } from "@heroui/react";
import { useCallback, useEffect, useRef, useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { formatDate, formatDateTime, formatMoney } from "../../../core/api";
import { Picker } from "../../../core/pickers/Picker";
import { toast } from "../../../core/toast/toast";
import { DataTable, type DataTableColumn } from "../../../core/ui/DataTable";
import { PageHeader } from "../../../core/ui/PageHeader";
import { usePagedQuery, type PageFilter } from "../usePagedQuery";
import { failureText } from "../failure";
import { booksApi, type ListAnswer } from "./api";
import {
  AMOUNT_TYPES,
  balanceMap,
  balanceOf,
  balanceRows,
  balanceTotals,
  choosePeriod,
  chooseSubjects,
  directionKind,
  listOf,
  voucherNoText,
  type BalanceRow,
  type SubjectRecord,
} from "./rules";

type Row = Record<string, unknown> & { id: string };

export function DirectionChip({ value }: { value: unknown }) {
  const { t } = useTranslation("ledger");
  const kind = directionKind(value);
  if (kind === "none") return <span className="text-default-400">—</span>;
  if (kind === "balanced")
    return (
      <Chip size="sm" variant="flat" color="default">
        {t("common.balanced")}
      </Chip>
    );
  return (
    <Chip size="sm" variant="flat" color={kind === "debit" ? "primary" : "warning"}>
      {kind === "debit" ? t("common.debit") : t("common.credit")}
    </Chip>
  );
}

const money = (key: string, label: string): DataTableColumn<Row> => ({
  key,
  label,
  align: "end",
  render: (r) => formatMoney(r[key]),
});

/** The subject picker that opens every book's filter row. */
function SubjectFilter({ value, onChange }: { value?: string; onChange: (id?: string) => void }) {
  return (
    <div className="w-64">
      <Picker kind="subject" size="sm" value={value ?? null} onChange={(id) => onChange(id || undefined)} />
    </div>
  );
}

/** A book's filter row: its fields, then search and reset. */
function LedgerFilter({
  children,
  searchLabel,
  resetLabel,
  onSearch,
  onReset,
}: {
  children: ReactNode;
  searchLabel: string;
  resetLabel: string;
  onSearch: () => void;
  onReset: () => void;
}) {
  return (
    <div className="mb-3 flex flex-wrap items-end gap-2" data-testid="ledger-filter">
      {children}
      <Button color="primary" onPress={onSearch}>
        {searchLabel}
      </Button>
      <Button variant="flat" onPress={onReset}>
        {resetLabel}
      </Button>
    </div>
  );
}

/** The export button above a book's table. */
function ExportButton({ label, onExport }: { label: string; onExport: () => Promise<unknown> }) {
  const { t } = useTranslation("ledger");
  const run = async () => {
    try {
      await onExport();
    } catch (err) {
      toast.error(failureText(err, t("common.exportFailed")));
    }
  };
  return (
    <Button color="warning" variant="flat" onPress={() => void run()}>
      {label}
    </Button>
  );
}

/** A book read page by page: general and subsidiary ledger. */
function PagedBook<F extends PageFilter & { subjectId?: string }>({
  ns,
  query,
  fields,
  columns,
  onExport,
}: {
  ns: "general" | "detail";
  query: ReturnType<typeof usePagedQuery<F, Row>>;
  fields: ReactNode;
  columns: DataTableColumn<Row>[];
  onExport: () => Promise<unknown>;
}) {
  const { t } = useTranslation("ledger");
  const { filter, setFilter } = query;
  return (
    <div className="p-4">
      <PageHeader title={t(`${ns}.title`)} description={t(`${ns}.description`)} />
      <LedgerFilter
        searchLabel={t("common.search")}
        resetLabel={t("common.reset")}
        onSearch={query.search}
        onReset={query.reset}
      >
        <SubjectFilter value={filter.subjectId} onChange={(id) => setFilter({ ...filter, subjectId: id })} />
        {fields}
      </LedgerFilter>
      <DataTable
        ariaLabel={t(`${ns}.ariaLabel`)}
        columns={columns}
        rows={query.rows}
        loading={query.loading}
        toolbar={<ExportButton label={t("common.export")} onExport={onExport} />}
        page={filter.pageNum}
        pageSize={filter.pageSize}
        total={query.total}
        onPageChange={query.goto}
      />
    </div>
  );
}

/** One page of a book's answer, each row keyed by `idKey`. */
const bookPage = (res: ListAnswer<Record<string, unknown>> | undefined, idKey: string) => ({
  rows: (res?.rows ?? []).map((r, i): Row => ({ ...r, id: String(r[idKey] ?? `row-${i}`) })),
  total: Number(res?.total ?? 0),
});

// ---- General ledger --------------------------------------------------------

interface GeneralFilter {
  pageNum: number;
  pageSize: number;
  subjectId?: string;
  period: string;
  createdTime: string;
  updatedTime: string;
}

const GENERAL_DEFAULT: GeneralFilter = { pageNum: 1, pageSize: 10, period: "", createdTime: "", updatedTime: "" };
const generalPage = async (f: GeneralFilter) => bookPage(await booksApi.generalList({ ...f }), "ledgerId");

export function GeneralLedgerPage() {
  const { t } = useTranslation("ledger");
  const query = usePagedQuery({
    start: GENERAL_DEFAULT,
    fetchPage: generalPage,
    describe: failureText,
    failText: t("general.loadFailed"),
  });
  const { filter, setFilter } = query;

  const columns: DataTableColumn<Row>[] = [
    { key: "period", label: t("general.col.period"), align: "center" },
    { key: "subjectName", label: t("general.col.subjectName") },
    money("beginBalance", t("general.col.beginBalance")),
    {
      key: "beginDirection",
      label: t("general.col.beginDirection"),
      align: "center",
      render: (r) => <DirectionChip value={r.beginDirection} />,
    },
    money("debitTotal", t("general.col.debitTotal")),
    money("creditTotal", t("general.col.creditTotal")),
    money("endBalance", t("general.col.endBalance")),
    {
      key: "endDirection",
      label: t("general.col.endDirection"),
      align: "center",
      render: (r) => <DirectionChip value={r.endDirection} />,
    },
    { key: "createdTime", label: t("general.col.createdTime"), render: (r) => formatDateTime(r.createdTime) },
  ];

  return (
    <PagedBook
      ns="general"
      query={query}
      columns={columns}
      onExport={() => booksApi.generalExport({ subjectId: filter.subjectId, period: filter.period })}
      fields={
        <>
          <Input
            size="sm"
            className="w-48"
            label={t("general.period")}
            placeholder={t("general.periodPlaceholder")}
            value={filter.period}
            onValueChange={(v) => setFilter({ ...filter, period: v })}
          />
          {(["createdTime", "updatedTime"] as const).map((key) => (
            <Input
              key={key}
              size="sm"
              type="date"
              className="w-44"
              label={t(`general.${key}`)}
              value={filter[key]}
              onValueChange={(v) => setFilter({ ...filter, [key]: v })}
            />
          ))}
        </>
      }
    />
  );
}

// ---- Subsidiary ledger -----------------------------------------------------

interface DetailFilter {
  pageNum: number;
  pageSize: number;
  subjectId?: string;
  voucherDate: string;
  voucherNo: string;
  summary: string;
  createdTime: string;
}

const DETAIL_DEFAULT: DetailFilter = {
  pageNum: 1,
  pageSize: 10,
  voucherDate: "",
  voucherNo: "",
  summary: "",
  createdTime: "",
};
const detailPage = async (f: DetailFilter) => bookPage(await booksApi.detailList({ ...f }), "detailId");

export function DetailLedgerPage() {
  const { t } = useTranslation("ledger");
  const query = usePagedQuery({
    start: DETAIL_DEFAULT,
    fetchPage: detailPage,
    describe: failureText,
    failText: t("detail.loadFailed"),
  });
  const { filter, setFilter } = query;

  const columns: DataTableColumn<Row>[] = [
    {
      key: "voucherDate",
      label: t("detail.col.voucherDate"),
      align: "center",
      render: (r) => formatDate(r.voucherDate),
    },
    {
      key: "voucherNo",
      label: t("detail.col.voucherNo"),
      align: "center",
      render: (r) => voucherNoText(r.voucherType, r.voucherNo),
    },
    { key: "summary", label: t("detail.col.summary") },
    money("debitAmount", t("detail.col.debitAmount")),
    money("creditAmount", t("detail.col.creditAmount")),
    money("balance", t("detail.col.balance")),
    {
      key: "balanceDirection",
      label: t("detail.col.balanceDirection"),
      align: "center",
      render: (r) => <DirectionChip value={r.balanceDirection} />,
    },
    { key: "createdTime", label: t("detail.col.createdTime"), render: (r) => formatDateTime(r.createdTime) },
  ];

  const dateField = (key: "voucherDate" | "createdTime") => (
    <Input
      size="sm"
      type="date"
      className="w-44"
      label={t(`detail.${key}`)}
      value={filter[key]}
      onValueChange={(v) => setFilter({ ...filter, [key]: v })}
    />
  );
  const textField = (key: "voucherNo" | "summary", className: string) => (
    <Input
      size="sm"
      className={className}
      label={t(`detail.${key}`)}
      placeholder={t(`detail.${key}Placeholder`)}
      value={filter[key]}
      onValueChange={(v) => setFilter({ ...filter, [key]: v })}
    />
  );

  return (
    <PagedBook
      ns="detail"
      query={query}
      columns={columns}
      onExport={() =>
        booksApi.detailExport({ subjectId: filter.subjectId, voucherNo: filter.voucherNo, summary: filter.summary })
      }
      fields={
        <>
          {dateField("voucherDate")}
          {textField("voucherNo", "w-44")}
          {textField("summary", "w-48")}
          {dateField("createdTime")}
        </>
      }
    />
  );
}

// ---- Subject balance -------------------------------------------------------

type PeriodRecord = Record<string, unknown> & { periodId?: unknown; periodCode?: unknown; isCurrent?: unknown };

export function SubjectBalancePage() {
  const { t } = useTranslation("ledger");
  const [subjectId, setSubjectId] = useState<string | undefined>();
  const [periodId, setPeriodId] = useState<string | undefined>();
  const [rows, setRows] = useState<BalanceRow[]>([]);
  const [loading, setLoading] = useState(false);
  const lists = useRef<{ subjects: SubjectRecord[]; periods: PeriodRecord[] }>({ subjects: [], periods: [] });

  const load = useCallback(
    async (subject?: string, period?: string) => {
      setLoading(true);
      try {
        if (lists.current.subjects.length === 0 && lists.current.periods.length === 0) {
          const [s, p] = await Promise.all([booksApi.subjects(), booksApi.periods()]);
          lists.current = { subjects: listOf(s) as SubjectRecord[], periods: listOf(p) as PeriodRecord[] };
        }
        const chosen = choosePeriod(lists.current.periods, period);
        const code = chosen?.periodCode;
        if (!chosen || code === undefined || code === null || String(code) === "") {
          setRows([]);
          return;
        }
        const subjects = chooseSubjects(lists.current.subjects, subject);
        if (subjects.length === 0) {
          setRows([]);
          return;
        }
        const codes = subjects.map((s) => String(s.subjectCode));
        const amounts = await Promise.all(
          AMOUNT_TYPES.map(async (type) => {
            if (subject !== undefined && subjects.length === 1) {
              return { [codes[0]]: balanceOf(await booksApi.balance(String(code), codes[0], type)) };
            }
            const map = balanceMap(await booksApi.balances(String(code), codes, type));
            const out: Record<string, number> = {};
            for (const c of codes) {
              const n = Number(map[c]);
              out[c] = Number.isFinite(n) ? n : 0;
            }
            return out;
          }),
        );
        setRows(balanceRows(subjects, String(code), amounts));
      } catch (err) {
        toast.error(failureText(err, t("subjectBalance.loadFailed")));
        setRows([]);
      } finally {
        setLoading(false);
      }
    },
    [t],
  );

  useEffect(() => {
    void load(undefined, undefined);
  }, [load]);

  const m = (key: keyof BalanceRow, label: string): DataTableColumn<BalanceRow & Row> => ({
    key,
    label,
    align: "end",
    render: (r) => formatMoney(r[key]),
  });
  const columns: DataTableColumn<BalanceRow & Row>[] = [
    { key: "subjectCode", label: t("subjectBalance.col.subjectCode"), align: "center" },
    { key: "subjectName", label: t("subjectBalance.col.subjectName") },
    { key: "period", label: t("subjectBalance.col.period"), align: "center" },
    m("beginDebit", t("subjectBalance.col.beginDebit")),
    m("beginCredit", t("subjectBalance.col.beginCredit")),
    m("debitTotal", t("subjectBalance.col.debitTotal")),
    m("creditTotal", t("subjectBalance.col.creditTotal")),
    m("endDebit", t("subjectBalance.col.endDebit")),
    m("endCredit", t("subjectBalance.col.endCredit")),
  ];
  const totals = balanceTotals(rows);

  return (
    <div className="p-4">
      <PageHeader title={t("subjectBalance.title")} description={t("subjectBalance.description")} />
      <LedgerFilter
        searchLabel={t("subjectBalance.searchBtn")}
        resetLabel={t("subjectBalance.resetBtn")}
        onSearch={() => void load(subjectId, periodId)}
        onReset={() => {
          setSubjectId(undefined);
          setPeriodId(undefined);
          void load(undefined, undefined);
        }}
      >
        <SubjectFilter value={subjectId} onChange={setSubjectId} />
        <div className="w-56">
          <Picker kind="period" size="sm" value={periodId ?? null} onChange={(id) => setPeriodId(id || undefined)} />
        </div>
      </LedgerFilter>
      <DataTable
        ariaLabel={t("subjectBalance.ariaLabel")}
        columns={columns}
        rows={rows as (BalanceRow & Row)[]}
        loading={loading}
        toolbar={
          <ExportButton
            label={t("subjectBalance.exportBtn")}
            onExport={() => booksApi.balanceExport({ subjectId, periodId })}
          />
        }
      />
      {rows.length > 0 ? (
        <div
          className="mt-3 flex flex-wrap items-center gap-4 rounded-medium bg-content2 px-4 py-2 text-sm"
          data-testid="balance-totals"
        >
          <Chip size="sm" color="primary" variant="flat">
            合计
          </Chip>
          <span>期初借方：{formatMoney(totals.beginDebit)}</span>
          <span>期初贷方：{formatMoney(totals.beginCredit)}</span>
          <span>本期借方：{formatMoney(totals.debitTotal)}</span>
          <span>本期贷方：{formatMoney(totals.creditTotal)}</span>
          <span>期末借方：{formatMoney(totals.endDebit)}</span>
          <span>期末贷方：{formatMoney(totals.endCredit)}</span>
        </div>
      ) : null}
    </div>
  );
}
