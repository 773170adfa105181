/** "/profit/expense": the journal from the profit side, without accounts, with an explicit Query. */
import { Button } from "@heroui/react";
import { useCallback, useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { FinanceApiError, formatDate } from "../../core/api";
import { toast } from "../../core/toast/toast";
import { DataTable, type DataTableColumn } from "../../core/ui/DataTable";
import { PageHeader } from "../../core/ui/PageHeader";
import { feeItemApi, journalApi, type DayRow, type FeeItem, type JournalEntry } from "./api";
import { FeeItemEditor } from "./FeeItemEditor";
import { DateRange, FilterSelect, SearchField } from "./FundsUi";
import {
  DayDetailPanel,
  detailTexts,
  EntryDialog,
  entryTexts,
  feeItemChoices,
  sumColumns,
  type EntryForm,
} from "./JournalParts";
import { attempt, useDayDetail, usePagedRows } from "./loaders";
import { entryProblem, monthToDate } from "./rules";

const PAGE_SIZE = 20;
const notSystem = (i: FeeItem) => i.issys !== true;
/** The expense page books into the default CNY account and reads the CNY journal only. */
const EXPENSE_CURRENCY = "CNY";

interface Filters {
  fromDate: string;
  toDate: string;
  project: string;
  search: string;
}

export function ExpensePage() {
  const { t } = useTranslation("profit");
  const [defaults] = useState(() => monthToDate());
  const [fromDate, setFromDate] = useState(defaults.from);
  const [toDate, setToDate] = useState(defaults.to);
  const [project, setProject] = useState("");
  const [search, setSearch] = useState("");
  const [page, setPage] = useState(1);
  const { rows, total, loading, fetch } = usePagedRows<DayRow>();
  const [banner, setBanner] = useState("");
  const [feeItems, setFeeItems] = useState<FeeItem[]>([]);
  const day = useDayDetail();
  const closeDay = day.close;
  const [entryOpen, setEntryOpen] = useState(false);
  const [initial, setInitial] = useState<EntryForm>({ ftype: "in", projectid: "", amount: "", remark: "" });
  const [managerOpen, setManagerOpen] = useState(false);
  const [exporting, setExporting] = useState(false);
  // The filters of the last Query: paging and reloads use them.
  const applied = useRef<Filters>({ fromDate: defaults.from, toDate: defaults.to, project: "", search: "" });

  const reloadFeeItems = useCallback(() => {
    feeItemApi.list().then(setFeeItems, () => setFeeItems([]));
  }, []);

  const load = useCallback(
    (p: number, f: Filters) => {
      applied.current = f;
      setPage(p);
      setBanner("");
      closeDay();
      fetch(
        journalApi.list({
          fromDate: f.fromDate,
          toDate: f.toDate,
          project: f.project,
          search: f.search.trim(),
          currency: EXPENSE_CURRENCY,
          currentpage: p,
          pagesize: PAGE_SIZE,
        }),
        (err) => setBanner(err instanceof FinanceApiError ? err.message : t("expense.error.loadFailed")),
      );
    },
    [t, fetch, closeDay],
  );

  useEffect(() => {
    reloadFeeItems();
    load(1, applied.current);
  }, [reloadFeeItems, load]);

  const current = (): Filters => ({ fromDate, toDate, project, search });
  const query = () => load(1, current());

  const apiText = (err: unknown, fallback: string) => (err instanceof FinanceApiError ? err.message : t(fallback));

  const toggle = (createdate: string) => {
    const f = applied.current;
    day.toggle(createdate, () =>
      journalApi.detail({ createdate, project: f.project, search: f.search.trim(), currency: EXPENSE_CURRENCY }),
    );
  };

  const reverse = async (entry: JournalEntry) => {
    await attempt(
      () => journalApi.cancel(entry.id),
      t("expense.toast.undoSuccess"),
      () => load(1, applied.current),
      (err) => toast.error(apiText(err, "expense.toast.undoFailed")),
    );
  };

  const openEntry = () => {
    setInitial({ ftype: "in", projectid: "", amount: "", remark: "" });
    reloadFeeItems();
    setEntryOpen(true);
  };

  const saveEntry = async (form: EntryForm): Promise<boolean> => {
    const problem = entryProblem(form, false, undefined);
    if (problem) {
      toast.error(t(`expense.toast.${problem}`));
      return false;
    }
    return attempt(
      () => journalApi.save({ ftype: form.ftype, projectid: form.projectid, amount: form.amount, remark: form.remark }),
      t("expense.toast.recordSuccess"),
      () => {
        setEntryOpen(false);
        load(1, applied.current);
      },
      (err) => toast.error(apiText(err, "expense.toast.recordFailed")),
    );
  };

  const doExport = async () => {
    setExporting(true);
    try {
      const f = current();
      await journalApi.export(
        {
          fromDate: f.fromDate,
          toDate: f.toDate,
          project: f.project,
          search: f.search.trim(),
          currency: EXPENSE_CURRENCY,
        },
        t("expense.exportFilename"),
      );
    } catch (err) {
      setBanner(apiText(err, "expense.error.exportFailed"));
    } finally {
      setExporting(false);
    }
  };

  const columns: DataTableColumn<DayRow & { id: string }>[] = [
    {
      key: "date",
      label: t("expense.cols.date"),
      render: (r) => (
        <Button size="sm" variant="light" color="primary" onPress={() => toggle(r.createtime)}>
          {formatDate(r.createtime)}
          <span className="ml-1 text-xs">
            {day.openDay === r.createtime ? t("expense.collapse") : t("expense.expand")}
          </span>
        </Button>
      ),
    },
    // A CNY page: its headers name the currency, the cells are plain numbers.
    ...sumColumns(t("expense.cols.income"), t("expense.cols.expense"), t("expense.cols.balance"), () => undefined),
  ];

  return (
    <div className="p-4">
      <PageHeader
        title={t("expense.title")}
        description={t("expense.description")}
        actions={
          <>
            <Button color="primary" onPress={openEntry}>
              {t("expense.actions.record")}
            </Button>
            <Button variant="flat" onPress={() => setManagerOpen(true)}>
              {t("expense.actions.feeProjectManage")}
            </Button>
            <Button variant="flat" isLoading={exporting} onPress={() => void doExport()}>
              {t("expense.actions.export")}
            </Button>
          </>
        }
      />
      {banner ? (
        <div className="mb-3 rounded-medium bg-danger-50 px-3 py-2 text-sm text-danger" role="alert">
          {banner}
        </div>
      ) : null}
      <DataTable
        ariaLabel={t("expense.ariaLabel")}
        columns={columns}
        rows={rows.map((r) => ({ ...r, id: r.createtime }))}
        loading={loading}
        emptyText={t("common.emptyData")}
        toolbar={
          <>
            <DateRange
              from={fromDate}
              to={toDate}
              onFrom={setFromDate}
              onTo={setToDate}
              fromLabel={t("expense.filters.fromDate")}
              toLabel={t("expense.filters.toDate")}
            />
            <FilterSelect
              className="w-48"
              label={t("expense.filters.feeProject")}
              placeholder={t("expense.filters.allFeeProjects")}
              value={project}
              onChange={setProject}
              items={feeItemChoices(feeItems)}
            />
            <SearchField
              className="w-64"
              placeholder={t("expense.filters.searchPlaceholder")}
              aria-label={t("expense.filters.searchPlaceholder")}
              value={search}
              onValueChange={setSearch}
              onKeyDown={(e) => {
                if (e.key === "Enter") query();
              }}
              onClear={() => {
                setSearch("");
                load(1, { ...current(), search: "" });
              }}
            />
            <Button size="sm" color="primary" variant="flat" onPress={query}>
              {t("expense.actions.query")}
            </Button>
          </>
        }
        page={page}
        pageSize={PAGE_SIZE}
        total={total}
        onPageChange={(p) => load(p, current())}
      />
      {day.openDay !== undefined ? (
        <DayDetailPanel
          coloured
          currencyOf={() => undefined}
          entries={day.entries}
          loading={day.loading}
          onReverse={(e) => void reverse(e)}
          texts={detailTexts(t, "expense", {
            heading: t("expense.detailHeading", { date: formatDate(day.openDay) }),
            empty: t("expense.detailEmpty"),
            dash: "—",
          })}
        />
      ) : null}
      <EntryDialog
        open={entryOpen}
        initial={initial}
        feeItems={feeItems}
        onClose={() => setEntryOpen(false)}
        onConfirm={saveEntry}
        texts={entryTexts(t, "expense.recordModal", {
          projectPlaceholder: t("expense.recordModal.projectPlaceholder"),
          amountPlaceholder: t("expense.recordModal.amountPlaceholder"),
          amountSuffix: "￥",
          remarkPlaceholder: t("expense.recordModal.remarkPlaceholder"),
          cancel: t("expense.recordModal.cancel"),
          confirm: t("expense.recordModal.confirm"),
        })}
      />
      <FeeItemEditor
        open={managerOpen}
        onClose={() => setManagerOpen(false)}
        keep={notSystem}
        trimSent
        onChanged={reloadFeeItems}
        success={(text) => toast.success(text)}
        refuse={(text) => toast.error(text)}
        failure={(err, kind) =>
          toast.error(apiText(err, kind === "save" ? "expense.toast.saveFailed" : "expense.toast.deleteFailed"))
        }
        texts={{
          title: t("expense.feeMgr.title"),
          addFeeType: t("expense.feeMgr.addFeeType"),
          colName: t("expense.feeMgr.colName"),
          colActions: t("expense.feeMgr.colActions"),
          empty: t("expense.feeMgr.empty"),
          namePlaceholder: t("expense.feeMgr.namePlaceholder"),
          save: t("expense.feeMgr.save"),
          cancel: t("expense.feeMgr.cancel"),
          edit: t("expense.feeMgr.edit"),
          delete: t("expense.feeMgr.delete"),
          close: t("expense.feeMgr.close"),
          unsavedRecord: t("expense.toast.unsavedRecord"),
          feeProjectRequired: t("expense.toast.feeProjectRequired"),
          modifySuccess: t("expense.toast.modifySuccess"),
          addSuccess: t("expense.toast.addSuccess"),
          deleteSuccess: t("expense.toast.deleteSuccess"),
        }}
      />
    </div>
  );
}
