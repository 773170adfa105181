/** "/profit/expense": the journal from the profit side, without accounts, with an explicit Query. */
import { Button } from "@heroui/react";
import { useCallback, useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { formatDate } from "../../core/api";
import { failureText, runAction } from "../../core/actions/actions";
import { usePagedRows } from "../../core/hooks/usePagedList";
import { toast } from "../../core/toast/toast";
import { DataTable, type DataTableColumn } from "../../core/ui/DataTable";
import { ListFilters, NO_LIST_FILTERS, useListFilters, type ListFilterValues } from "../../core/ui/FilterBar";
import { PageHeader } from "../../core/ui/PageHeader";
import { feeItemApi, journalApi, type FeeItem, type JournalDay, type JournalEntry, type JournalFilter } from "./api";
import { feeItemChoices, journalFilterTexts, sumColumns, type DayRow } from "./components/dayColumns";
import { DayDetailPanel, detailTexts } from "./components/DayDetailPanel";
import { EntryDialog, entryTexts, type EntryForm } from "./components/EntryDialog";
import { FeeItemEditor } from "./components/FeeItemEditor";
import { useDayDetail } from "./hooks/useDayDetail";
import { entryProblem, monthToDate } from "./rules";

const PAGE_SIZE = 20;
const notSystem = (i: FeeItem) => i.isSystem !== true;
/** The expense page books into the default CNY account and reads the CNY journal only. */
const EXPENSE_CURRENCY = "CNY";
const RANGE_PICK_SEARCH = ["range", "pick", "search"] as const;

/** The request of a filter: the search trimmed, the CNY journal only. */
const requestOf = (f: ListFilterValues): JournalFilter => ({
  from: f.from,
  to: f.to,
  feeItem: f.pick,
  search: f.search.trim(),
  currency: EXPENSE_CURRENCY,
});

export function ExpensePage() {
  const { t } = useTranslation("profit");
  const [defaults] = useState((): ListFilterValues => ({ ...NO_LIST_FILTERS, ...monthToDate() }));
  const filters = useListFilters(defaults);
  const [page, setPage] = useState(1);
  const { rows, total, loading, fetch } = usePagedRows<JournalDay>();
  const [banner, setBanner] = useState("");
  const [feeItems, setFeeItems] = useState<FeeItem[]>([]);
  const day = useDayDetail();
  const closeDay = day.close;
  const [entryOpen, setEntryOpen] = useState(false);
  const [initial, setInitial] = useState<EntryForm>({ direction: "in", feeItemId: "", amount: "", remark: "" });
  const [managerOpen, setManagerOpen] = useState(false);
  const [exporting, setExporting] = useState(false);
  // The filters of the last Query: paging and reloads use them.
  const applied = useRef(defaults);

  const reloadFeeItems = useCallback(() => {
    feeItemApi.list().then(setFeeItems, () => setFeeItems([]));
  }, []);

  const load = useCallback(
    (p: number, f: ListFilterValues) => {
      applied.current = f;
      setPage(p);
      setBanner("");
      closeDay();
      void fetch(journalApi.expenseList(requestOf(f), p, PAGE_SIZE), (err) =>
        setBanner(failureText(err, t("expense.error.loadFailed"))),
      );
    },
    [t, fetch, closeDay],
  );

  useEffect(() => {
    reloadFeeItems();
    load(1, applied.current);
  }, [reloadFeeItems, load]);

  const current = filters.values;
  const query = () => load(1, current);

  const toggle = (r: JournalDay) => day.toggle(r.day, () => journalApi.entries(r.day, requestOf(applied.current)));

  const reverse = (entry: JournalEntry) =>
    runAction(() => journalApi.reverse(entry.id), {
      success: t("expense.toast.undoSuccess"),
      failure: t("expense.toast.undoFailed"),
      then: () => load(1, applied.current),
    });

  const openEntry = () => {
    setInitial({ direction: "in", feeItemId: "", amount: "", remark: "" });
    reloadFeeItems();
    setEntryOpen(true);
  };

  const saveEntry = async (form: EntryForm): Promise<boolean> => {
    const problem = entryProblem(form, false, undefined);
    if (problem) {
      toast.error(t(`expense.toast.${problem}`));
      return false;
    }
    // No account: the server books it into the default CNY account.
    return runAction(() => journalApi.book(form), {
      success: t("expense.toast.recordSuccess"),
      failure: t("expense.toast.recordFailed"),
      then: () => {
        setEntryOpen(false);
        load(1, applied.current);
      },
    });
  };

  const doExport = async () => {
    setExporting(true);
    try {
      await journalApi.export(requestOf(current), t("expense.exportFilename"));
    } catch (err) {
      setBanner(failureText(err, t("expense.error.exportFailed")));
    } finally {
      setExporting(false);
    }
  };

  const columns: DataTableColumn<DayRow>[] = [
    {
      key: "date",
      label: t("expense.cols.date"),
      render: (r) => (
        <Button size="sm" variant="light" color="primary" onPress={() => toggle(r)}>
          {formatDate(r.day)}
          <span className="ml-1 text-xs">{day.openDay === r.day ? t("expense.collapse") : t("expense.expand")}</span>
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
        rows={rows.map((r) => ({ ...r, id: r.day }))}
        loading={loading}
        emptyText={t("common.emptyData")}
        toolbar={
          <ListFilters
            values={current}
            onChange={filters.change}
            order={RANGE_PICK_SEARCH}
            pickItems={feeItemChoices(feeItems)}
            texts={journalFilterTexts(t, "expense", t("expense.filters.searchPlaceholder"))}
            onSubmit={query}
            onClearSearch={() => load(1, { ...current, search: "" })}
          >
            <Button size="sm" color="primary" variant="flat" onPress={query}>
              {t("expense.actions.query")}
            </Button>
          </ListFilters>
        }
        page={page}
        pageSize={PAGE_SIZE}
        total={total}
        onPageChange={(p) => load(p, current)}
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
          toast.error(failureText(err, t(kind === "save" ? "expense.toast.saveFailed" : "expense.toast.deleteFailed")))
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
