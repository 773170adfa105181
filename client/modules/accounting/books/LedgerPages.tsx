/** The three books: general ledger, subsidiary ledger and subject balance. */
import { Button, Chip, Input } from "@heroui/react";
import { useCallback, useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { errorMessage, FinanceApiError, formatDate, formatDateTime, formatMoney } from "../../../core/api";
import { Picker } from "../../../core/pickers/Picker";
import { toast } from "../../../core/toast/toast";
import { DataTable, type DataTableColumn } from "../../../core/ui/DataTable";
import { PageHeader } from "../../../core/ui/PageHeader";
import { booksApi } from "./api";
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

function failureText(err: unknown, fallback: string): string {
  return err instanceof FinanceApiError ? err.message : errorMessage(err) || fallback;
}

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

export function GeneralLedgerPage() {
  const { t } = useTranslation("ledger");
  const [filter, setFilter] = useState<GeneralFilter>(GENERAL_DEFAULT);
  const [rows, setRows] = useState<Row[]>([]);
  const [total, setTotal] = useState(0);
  const [loading, setLoading] = useState(false);
  const filterRef = useRef(filter);
  filterRef.current = filter;

  const load = useCallback(
    async (f: GeneralFilter) => {
      setLoading(true);
      try {
        const res = await booksApi.generalList({ ...f });
        setRows((res?.rows ?? []).map((r, i) => ({ ...r, id: String(r.ledgerId ?? `row-${i}`) })));
        setTotal(Number(res?.total ?? 0));
      } catch (err) {
        toast.error(failureText(err, t("general.loadFailed")));
        setRows([]);
        setTotal(0);
      } finally {
        setLoading(false);
      }
    },
    [t],
  );

  useEffect(() => {
    void load(GENERAL_DEFAULT);
  }, [load]);

  const search = () => {
    const f = { ...filterRef.current, pageNum: 1 };
    setFilter(f);
    void load(f);
  };
  const reset = () => {
    setFilter(GENERAL_DEFAULT);
    void load(GENERAL_DEFAULT);
  };
  const exportFile = async () => {
    try {
      await booksApi.generalExport({ subjectId: filter.subjectId, period: filter.period });
    } catch (err) {
      toast.error(failureText(err, t("common.exportFailed")));
    }
  };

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
    <div className="p-4">
      <PageHeader title={t("general.title")} description={t("general.description")} />
      <div className="mb-3 flex flex-wrap items-end gap-2" data-testid="ledger-filter">
        <div className="w-64">
          <Picker
            kind="subject"
            size="sm"
            value={filter.subjectId ?? null}
            onChange={(id) => setFilter({ ...filter, subjectId: id || undefined })}
          />
        </div>
        <Input
          size="sm"
          className="w-48"
          label={t("general.period")}
          placeholder={t("general.periodPlaceholder")}
          value={filter.period}
          onValueChange={(v) => setFilter({ ...filter, period: v })}
        />
        <Input
          size="sm"
          type="date"
          className="w-44"
          label={t("general.createdTime")}
          value={filter.createdTime}
          onValueChange={(v) => setFilter({ ...filter, createdTime: v })}
        />
        <Input
          size="sm"
          type="date"
          className="w-44"
          label={t("general.updatedTime")}
          value={filter.updatedTime}
          onValueChange={(v) => setFilter({ ...filter, updatedTime: v })}
        />
        <Button color="primary" onPress={search}>
          {t("common.search")}
        </Button>
        <Button variant="flat" onPress={reset}>
          {t("common.reset")}
        </Button>
      </div>
      <DataTable
        ariaLabel={t("general.ariaLabel")}
        columns={columns}
        rows={rows}
        loading={loading}
        toolbar={
          <Button color="warning" variant="flat" onPress={() => void exportFile()}>
            {t("common.export")}
          </Button>
        }
        page={filter.pageNum}
        pageSize={filter.pageSize}
        total={total}
        onPageChange={(p) => {
          const f = { ...filterRef.current, pageNum: p };
          setFilter(f);
          void load(f);
        }}
      />
    </div>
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

export function DetailLedgerPage() {
  const { t } = useTranslation("ledger");
  const [filter, setFilter] = useState<DetailFilter>(DETAIL_DEFAULT);
  const [rows, setRows] = useState<Row[]>([]);
  const [total, setTotal] = useState(0);
  const [loading, setLoading] = useState(false);
  const filterRef = useRef(filter);
  filterRef.current = filter;

  const load = useCallback(
    async (f: DetailFilter) => {
      setLoading(true);
      try {
        const res = await booksApi.detailList({ ...f });
        setRows((res?.rows ?? []).map((r, i) => ({ ...r, id: String(r.detailId ?? `row-${i}`) })));
        setTotal(Number(res?.total ?? 0));
      } catch (err) {
        toast.error(failureText(err, t("detail.loadFailed")));
        setRows([]);
        setTotal(0);
      } finally {
        setLoading(false);
      }
    },
    [t],
  );

  useEffect(() => {
    void load(DETAIL_DEFAULT);
  }, [load]);

  const search = () => {
    const f = { ...filterRef.current, pageNum: 1 };
    setFilter(f);
    void load(f);
  };
  const reset = () => {
    setFilter(DETAIL_DEFAULT);
    void load(DETAIL_DEFAULT);
  };
  const exportFile = async () => {
    try {
      await booksApi.detailExport({
        subjectId: filter.subjectId,
        voucherNo: filter.voucherNo,
        summary: filter.summary,
      });
    } catch (err) {
      toast.error(failureText(err, t("common.exportFailed")));
    }
  };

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

  return (
    <div className="p-4">
      <PageHeader title={t("detail.title")} description={t("detail.description")} />
      <div className="mb-3 flex flex-wrap items-end gap-2" data-testid="ledger-filter">
        <div className="w-64">
          <Picker
            kind="subject"
            size="sm"
            value={filter.subjectId ?? null}
            onChange={(id) => setFilter({ ...filter, subjectId: id || undefined })}
          />
        </div>
        <Input
          size="sm"
          type="date"
          className="w-44"
          label={t("detail.voucherDate")}
          value={filter.voucherDate}
          onValueChange={(v) => setFilter({ ...filter, voucherDate: v })}
        />
        <Input
          size="sm"
          className="w-44"
          label={t("detail.voucherNo")}
          placeholder={t("detail.voucherNoPlaceholder")}
          value={filter.voucherNo}
          onValueChange={(v) => setFilter({ ...filter, voucherNo: v })}
        />
        <Input
          size="sm"
          className="w-48"
          label={t("detail.summary")}
          placeholder={t("detail.summaryPlaceholder")}
          value={filter.summary}
          onValueChange={(v) => setFilter({ ...filter, summary: v })}
        />
        <Input
          size="sm"
          type="date"
          className="w-44"
          label={t("detail.createdTime")}
          value={filter.createdTime}
          onValueChange={(v) => setFilter({ ...filter, createdTime: v })}
        />
        <Button color="primary" onPress={search}>
          {t("common.search")}
        </Button>
        <Button variant="flat" onPress={reset}>
          {t("common.reset")}
        </Button>
      </div>
      <DataTable
        ariaLabel={t("detail.ariaLabel")}
        columns={columns}
        rows={rows}
        loading={loading}
        toolbar={
          <Button color="warning" variant="flat" onPress={() => void exportFile()}>
            {t("common.export")}
          </Button>
        }
        page={filter.pageNum}
        pageSize={filter.pageSize}
        total={total}
        onPageChange={(p) => {
          const f = { ...filterRef.current, pageNum: p };
          setFilter(f);
          void load(f);
        }}
      />
    </div>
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

  const exportFile = async () => {
    try {
      await booksApi.balanceExport({ subjectId, periodId });
    } catch (err) {
      toast.error(failureText(err, t("common.exportFailed")));
    }
  };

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
      <div className="mb-3 flex flex-wrap items-end gap-2" data-testid="ledger-filter">
        <div className="w-64">
          <Picker kind="subject" size="sm" value={subjectId ?? null} onChange={(id) => setSubjectId(id || undefined)} />
        </div>
        <div className="w-56">
          <Picker kind="period" size="sm" value={periodId ?? null} onChange={(id) => setPeriodId(id || undefined)} />
        </div>
        <Button color="primary" onPress={() => void load(subjectId, periodId)}>
          {t("subjectBalance.searchBtn")}
        </Button>
        <Button
          variant="flat"
          onPress={() => {
            setSubjectId(undefined);
            setPeriodId(undefined);
            void load(undefined, undefined);
          }}
        >
          {t("subjectBalance.resetBtn")}
        </Button>
      </div>
      <DataTable
        ariaLabel={t("subjectBalance.ariaLabel")}
        columns={columns}
        rows={rows as (BalanceRow & Row)[]}
        loading={loading}
        toolbar={
          <Button color="warning" variant="flat" onPress={() => void exportFile()}>
            {t("subjectBalance.exportBtn")}
          </Button>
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
