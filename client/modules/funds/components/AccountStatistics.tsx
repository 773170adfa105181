/** The income and expense statistics of the accounts page: month tiles, the line chart and the expense ring. */
import { Input, Select, SelectItem, Tab, Tabs } from "@heroui/react";
import { useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { formatMoney } from "../../../core/api";
import { sumMoney, toCents } from "../../../core/money/money";
import { firstKey } from "../../../core/ui/FilterBar";
import { journalApi, type MonthTotal } from "../api";
import { lenient } from "../rules";
import { LineChart, PieChart, type Bucket } from "./Charts";

function currentYear(): string {
  return String(new Date().getFullYear());
}
function currentMonth(): string {
  const d = new Date();
  return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, "0")}`;
}

/**
 * One account's statistics are in its currency. Over all accounts the month
 * tiles show one line per currency, and the charts show one currency at a time,
 * picked from the currencies the accounts hold (never a sum across currencies).
 */
export function AccountStatistics({
  account,
  accountCurrency,
  currencies,
  reloads,
}: {
  /** The selected account; undefined for the total card. */
  account: string | undefined;
  accountCurrency: string | undefined;
  /** The currencies of the enterprise's accounts, in list order; empty until they are known. */
  currencies: string[];
  /** Changes when entries change: the statistics load again. */
  reloads: number;
}) {
  const { t } = useTranslation("funds");
  const [view, setView] = useState<"year" | "month">("year");
  const [period, setPeriod] = useState(currentYear());
  const [picked, setPicked] = useState("");
  const [tiles, setTiles] = useState<MonthTotal[]>([]);
  const [buckets, setBuckets] = useState<Bucket[]>([]);
  const [slices, setSlices] = useState<{ name: string; value: unknown }[]>([]);
  const seq = useRef(0);

  // The total card's charts: the picked currency while the accounts still hold it, else the first.
  const totalCurrency = currencies.includes(picked) ? picked : currencies[0];
  const chartCurrency = account ? accountCurrency : totalCurrency;

  useEffect(() => {
    const mine = ++seq.current;
    const live = () => mine === seq.current;
    journalApi.monthTotals(account).then(
      (lines) => live() && setTiles(lines),
      () => live() && setTiles([]),
    );
    // Over several currencies the charts need one named; wait until the accounts tell which.
    if (!account && totalCurrency === undefined) {
      setBuckets([]);
      setSlices([]);
      return;
    }
    const [year, month] = view === "year" ? [period, undefined] : period.split("-");
    const query = { account, currency: account ? undefined : totalCurrency, year, month };
    journalApi.lineData(query).then(
      (list) =>
        live() &&
        setBuckets(
          list.map((b) => ({
            label: t(view === "year" ? "account.bucketMonth" : "account.bucketDay", { n: b.bucket }),
            income: lenient(b.income),
            expense: lenient(b.expense),
          })),
        ),
      () => live() && setBuckets([]),
    );
    journalApi.pieData(query).then(
      (list) => live() && setSlices(list.map((s) => ({ name: s.feeItemName, value: s.expense }))),
      () => live() && setSlices([]),
    );
  }, [account, totalCurrency, view, period, reloads, t]);

  const years = Array.from({ length: 6 }, (_, i) => String(new Date().getFullYear() - i));
  const tileLines = tiles.length > 0 ? tiles : [{ currency: chartCurrency, income: 0, expense: 0 }];

  return (
    <section className="mb-6 rounded-large border border-default-200 p-4">
      <div className="mb-3 flex flex-wrap items-center justify-between gap-2">
        <h2 className="text-lg font-semibold">{t("account.statistics")}</h2>
        <div className="flex items-center gap-2">
          {!account && currencies.length > 1 ? (
            <Select
              className="w-32"
              size="sm"
              aria-label={t("account.statsCurrency")}
              selectedKeys={totalCurrency ? [totalCurrency] : []}
              disallowEmptySelection
              onSelectionChange={(keys) => setPicked(firstKey(keys))}
              data-testid="stats-currency"
            >
              {currencies.map((c) => (
                <SelectItem key={c}>{c}</SelectItem>
              ))}
            </Select>
          ) : null}
          <Tabs
            size="sm"
            selectedKey={view}
            onSelectionChange={(k) => {
              const v = k === "month" ? "month" : "year";
              setView(v);
              setPeriod(v === "year" ? currentYear() : currentMonth());
            }}
          >
            <Tab key="year" title={t("account.tabYear")} />
            <Tab key="month" title={t("account.tabMonth")} />
          </Tabs>
          {view === "year" ? (
            <select
              aria-label={t("account.selectPeriod")}
              className="rounded-medium border border-default-200 bg-content1 px-2 py-1 text-sm"
              value={period}
              onChange={(e) => setPeriod(e.target.value)}
            >
              {years.map((y) => (
                <option key={y} value={y}>
                  {y}
                </option>
              ))}
            </select>
          ) : (
            <Input
              size="sm"
              type="month"
              className="w-40"
              aria-label={t("account.selectPeriod")}
              value={period}
              onValueChange={(v) => v && setPeriod(v)}
            />
          )}
        </div>
      </div>
      <div className="mb-4 grid grid-cols-2 gap-3">
        {(
          [
            ["account.monthExpense", "month-expense", "expense"],
            ["account.monthIncome", "month-income", "income"],
          ] as const
        ).map(([label, testId, side]) => (
          <div key={testId} className="rounded-medium bg-default-100 p-3">
            <div className="text-xs text-default-500">{t(label)}</div>
            <div data-testid={testId}>
              {tileLines.map((l) => (
                <div key={l.currency ?? ""} className="text-lg font-semibold" data-currency={l.currency}>
                  {formatMoney(toCents(l[side]), l.currency)}
                </div>
              ))}
            </div>
          </div>
        ))}
      </div>
      <div className="grid gap-4 lg:grid-cols-[2fr_1fr]">
        <div>
          <div className="mb-1 flex gap-4 text-xs">
            <span className="flex items-center gap-1">
              <span className="inline-block h-2 w-2 rounded-full bg-success" />
              {t("account.income")}
            </span>
            <span className="flex items-center gap-1">
              <span className="inline-block h-2 w-2 rounded-full bg-danger" />
              {t("account.expense")}
            </span>
          </div>
          <LineChart buckets={buckets} empty={t("account.noData")} ariaLabel={t("account.statistics")} />
        </div>
        <div>
          <div className="mb-1 text-sm font-medium">{t("account.expenseItems")}</div>
          <div className="mb-2 text-xs text-default-500">
            {t("account.totalAmount")}:{" "}
            <span className="font-semibold text-foreground">
              {formatMoney(sumMoney(slices.map((s) => s.value)), chartCurrency)}
            </span>
          </div>
          <PieChart
            slices={slices.map((s) => ({ name: s.name, value: lenient(s.value), amount: s.value }))}
            currency={chartCurrency}
            empty={t("account.noExpenseItems")}
            ariaLabel={t("account.expenseItems")}
          />
        </div>
      </div>
    </section>
  );
}
