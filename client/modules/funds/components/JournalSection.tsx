/** The journal table with its filters, day detail, reversal, new entry and export (journal page and accounts page). */
import { Button } from "@heroui/react";
import { useCallback, useEffect, useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { formatDate } from "../../../core/api";
import { confirmAndRun, runAction, toastFailure } from "../../../core/actions/actions";
import { usePagedRows } from "../../../core/hooks/usePagedList";
import { toast } from "../../../core/toast/toast";
import { DataTable, type DataTableColumn } from "../../../core/ui/DataTable";
import { ListFilters, useListFilters } from "../../../core/ui/FilterBar";
import { journalApi, type FeeItem, type JournalDay, type JournalEntry, type JournalFilter } from "../api";
import { useDayDetail } from "../hooks/useDayDetail";
import { dayKey, entryProblem, splitDayKey } from "../rules";
import { feeItemChoices, journalFilterTexts, sumColumns, type DayRow } from "./dayColumns";
import { DayDetailPanel, detailTexts } from "./DayDetailPanel";
import { EntryDialog, entryTexts, type EntryForm } from "./EntryDialog";

const PAGE_SIZE = 20;
const EXPORT_NAME = "finReport.xlsx";
const PICK_SEARCH_RANGE = ["pick", "search", "range"] as const;

/** Amounts show their currency's symbol; an empty code (not known yet) shows plain numbers. */
const currencyOrNone = (c: string | undefined) => c || undefined;

export function JournalSection({
  account,
  currency,
  feeItems,
  mode,
  accountFilter,
  header,
  onChanged,
}: {
  /** The selected account id; undefined means all accounts. */
  account: string | undefined;
  /** The selected account's currency; over all accounts each row names its own. */
  currency: string | undefined;
  feeItems: FeeItem[];
  mode: "journal" | "account";
  /** The account picker of the journal page, first in the filter row. */
  accountFilter?: ReactNode;
  /** The journal page's header, given the two actions. */
  header?: (actions: ReactNode) => ReactNode;
  /** After an entry or a reversal (the accounts page reloads balances and statistics). */
  onChanged?: () => void;
}) {
  const { t } = useTranslation("funds");
  const filters = useListFilters();
  const [page, setPage] = useState(1);
  const { rows, total, loading, fetch } = usePagedRows<JournalDay>();
  const day = useDayDetail(toastFailure);
  const closeDay = day.close;
  const [entryOpen, setEntryOpen] = useState(false);
  const [initial, setInitial] = useState<EntryForm>({ direction: "in", feeItemId: "", amount: "", remark: "" });

  const { values } = filters;
  const filter = useCallback(
    (): JournalFilter => ({ account, feeItem: values.pick, search: values.search, from: values.from, to: values.to }),
    [account, values],
  );

  const load = useCallback(
    (p: number) => {
      closeDay();
      void fetch(journalApi.list(filter(), p, PAGE_SIZE));
    },
    [filter, fetch, closeDay],
  );

  // Any change of account or filter goes back to page 1 at once.
  useEffect(() => {
    setPage(1);
    load(1);
  }, [load]);

  // Over all accounts a row is one day in one currency: its detail holds that currency's entries.
  const toggle = (r: JournalDay) =>
    day.toggle(dayKey(r), () => journalApi.entries(r.day, { ...filter(), currency: account ? undefined : r.currency }));
  const open = day.openDay === undefined ? undefined : splitDayKey(day.openDay);

  /** After an entry or a reversal: this page again, and the page's own reload. */
  const afterChange = () => {
    load(page);
    onChanged?.();
  };

  const reverse = (entry: JournalEntry) =>
    confirmAndRun(t("common.confirmDialog.cancelRecord"), () => journalApi.reverse(entry.id), {
      success: t("common.toast.deleteSuccess"),
      then: afterChange,
    });

  const openEntry = () => {
    if (!account) {
      toast.error(t("common.toast.selectAccount"));
      return;
    }
    setInitial({ direction: "in", feeItemId: feeItems[0]?.id ?? "", amount: "", remark: "" });
    setEntryOpen(true);
  };

  const saveEntry = async (form: EntryForm): Promise<boolean> => {
    const problem = entryProblem(form, true, account);
    if (problem) {
      toast.error(t(`common.toast.${problem}`));
      return false;
    }
    return runAction(() => journalApi.book({ ...form, accountId: account }), {
      success: t("common.toast.operationSuccess"),
      then: () => {
        setEntryOpen(false);
        afterChange();
      },
    });
  };

  const doExport = () => runAction(() => journalApi.export(filter(), EXPORT_NAME));

  const recordButton = (
    <Button color="primary" isDisabled={!account} onPress={openEntry} data-testid="journal-record">
      {mode === "account"
        ? account
          ? t("account.record")
          : t("account.recordNeedAccount")
        : t("journal.actions.record")}
    </Button>
  );
  const exportButton = (
    <Button variant="flat" onPress={() => void doExport()} data-testid="journal-export">
      {mode === "account" ? t("common.export") : t("journal.actions.export")}
    </Button>
  );

  const columns: DataTableColumn<DayRow>[] = [
    {
      key: "toggle",
      label: "",
      width: 48,
      render: (r) => (
        <Button size="sm" isIconOnly variant="light" aria-label={t("common.expandDetail")} onPress={() => toggle(r)}>
          {day.openDay === dayKey(r) ? "−" : "+"}
        </Button>
      ),
    },
    { key: "date", label: t("journal.cols.date"), render: (r) => formatDate(r.day) },
    ...sumColumns(t("journal.cols.income"), t("journal.cols.expense"), t("journal.cols.balance"), (r) =>
      currencyOrNone(r.currency || currency),
    ),
  ];

  const toolbar = (
    <>
      {mode === "account" ? (
        <>
          {recordButton}
          {exportButton}
        </>
      ) : (
        accountFilter
      )}
      <ListFilters
        values={values}
        onChange={filters.change}
        order={PICK_SEARCH_RANGE}
        pickItems={feeItemChoices(feeItems)}
        texts={journalFilterTexts(t, "common", t("common.filters.search"))}
      />
    </>
  );

  return (
    <div>
      {header?.(
        <>
          {recordButton}
          {exportButton}
        </>,
      )}
      <DataTable
        ariaLabel={t("journal.ariaLabel")}
        columns={columns}
        rows={rows.map((r) => ({ ...r, id: dayKey(r) }))}
        loading={loading}
        emptyText={t("journal.empty")}
        toolbar={toolbar}
        page={page}
        pageSize={PAGE_SIZE}
        total={total}
        onPageChange={(p) => {
          setPage(p);
          load(p);
        }}
      />
      {open !== undefined ? (
        <DayDetailPanel
          currencyOf={(e) => currencyOrNone(e.currency || open.currency || currency)}
          entries={day.entries}
          loading={day.loading}
          onReverse={(e) => void reverse(e)}
          texts={detailTexts(t, "common", {
            heading: t("journal.detailHeading", {
              date: account || !open.currency ? formatDate(open.day) : `${formatDate(open.day)} ${open.currency}`,
            }),
            empty: t("common.detailTable.empty"),
            dash: t("common.dash"),
          })}
        />
      ) : null}
      <EntryDialog
        open={entryOpen}
        initial={initial}
        feeItems={feeItems}
        onClose={() => setEntryOpen(false)}
        onConfirm={saveEntry}
        texts={entryTexts(t, "common.record", {
          cancel: t("common.cancel"),
          confirm: t("common.confirm"),
          amountSuffix: currency,
        })}
      />
    </div>
  );
}
