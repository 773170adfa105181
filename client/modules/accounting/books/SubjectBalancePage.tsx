/**
 * "/accounting/subject-balance": the trial balance of one period, assembled
 * from the chart of subjects, the period list and four balance queries; the
 * totals bar adds the top of each branch, as the export's totals row does.
 */
import { Chip } from "@heroui/react";
import { useCallback, useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { toastFailure } from "../../../core/actions/actions";
import { formatMoney } from "../../../core/api";
import { Picker } from "../../../core/pickers/Picker";
import { DataTable, type DataTableColumn } from "../../../core/ui/DataTable";
import { FilterBar } from "../../../core/ui/FilterBar";
import { PageHeader } from "../../../core/ui/PageHeader";
import { booksApi } from "./api";
import { ExportButton, moneyColumn, SubjectFilter } from "./components/BookParts";
import {
  AMOUNT_TYPES,
  amountsOf,
  balanceMap,
  balanceOf,
  balanceRows,
  balanceTotals,
  choosePeriod,
  chooseSubjects,
  type BalanceRow,
  type PeriodRecord,
  type SubjectRecord,
} from "./rules";

/** The balance rows of the chosen subject (all enabled ones when none) in the chosen period (the current one when none). */
async function loadBalances(
  lists: { subjects: SubjectRecord[]; periods: PeriodRecord[] },
  subjectId?: string,
  periodId?: string,
): Promise<BalanceRow[]> {
  const chosen = choosePeriod(lists.periods, periodId);
  const code = chosen?.periodCode;
  if (!chosen || code === undefined || code === null || String(code) === "") return [];
  const subjects = chooseSubjects(lists.subjects, subjectId);
  if (subjects.length === 0) return [];
  const codes = subjects.map((s) => String(s.subjectCode));
  const amounts = await Promise.all(
    AMOUNT_TYPES.map(async (type) =>
      subjectId !== undefined && subjects.length === 1
        ? { [codes[0]]: balanceOf(await booksApi.balance(String(code), codes[0], type)) }
        : amountsOf(balanceMap(await booksApi.balances(String(code), codes, type)), codes),
    ),
  );
  return balanceRows(subjects, String(code), amounts);
}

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
          const [subjects, periods] = await Promise.all([booksApi.subjects(), booksApi.periods()]);
          lists.current = { subjects, periods };
        }
        setRows(await loadBalances(lists.current, subject, period));
      } catch (err) {
        toastFailure(err, t("subjectBalance.loadFailed"));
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

  const columns: DataTableColumn<BalanceRow>[] = [
    { key: "subjectCode", label: t("subjectBalance.col.subjectCode"), align: "center" },
    { key: "subjectName", label: t("subjectBalance.col.subjectName") },
    { key: "period", label: t("subjectBalance.col.period"), align: "center" },
    moneyColumn("beginDebit", t("subjectBalance.col.beginDebit")),
    moneyColumn("beginCredit", t("subjectBalance.col.beginCredit")),
    moneyColumn("debitTotal", t("subjectBalance.col.debitTotal")),
    moneyColumn("creditTotal", t("subjectBalance.col.creditTotal")),
    moneyColumn("endDebit", t("subjectBalance.col.endDebit")),
    moneyColumn("endCredit", t("subjectBalance.col.endCredit")),
  ];
  const totals = balanceTotals(rows);

  return (
    <div className="p-4">
      <PageHeader title={t("subjectBalance.title")} description={t("subjectBalance.description")} />
      <FilterBar
        testId="ledger-filter"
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
      </FilterBar>
      <DataTable
        ariaLabel={t("subjectBalance.ariaLabel")}
        columns={columns}
        rows={rows}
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
