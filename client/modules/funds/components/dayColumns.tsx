/** The columns and choices the journal tables share (journal, accounts and expense pages). */
import { formatMoney } from "../../../core/api";
import type { DataTableColumn } from "../../../core/ui/DataTable";
import type { ListFilterTexts } from "../../../core/ui/FilterBar";
import type { FeeItem, JournalDay } from "../api";

/** A day row with the key the table needs. */
export type DayRow = JournalDay & { id: string };

/** The income, expense and balance columns; `currencyOf` undefined writes plain numbers (a page whose headers name it). */
export function sumColumns(
  income: string,
  expense: string,
  balance: string,
  currencyOf: (row: JournalDay) => string | undefined,
): DataTableColumn<DayRow>[] {
  const money = (value: unknown, r: JournalDay) => formatMoney(value, currencyOf(r));
  return [
    { key: "income", label: income, align: "end", render: (r) => money(r.income, r) },
    { key: "expense", label: expense, align: "end", render: (r) => money(r.expense, r) },
    { key: "balance", label: balance, align: "end", render: (r) => money(r.balance, r) },
  ];
}

/** Fee items as the choices of a filter. */
export const feeItemChoices = (items: FeeItem[]) => items.map((i) => ({ key: i.id, label: i.name }));

/** The texts of a journal table's filter row, from `<ns>.filters`; `search` names the search field. */
export function journalFilterTexts(
  t: (key: string) => string,
  ns: "common" | "expense",
  search: string,
): ListFilterTexts {
  const text = (key: string) => t(`${ns}.filters.${key}`);
  return {
    pick: text("feeProject"),
    pickPlaceholder: text("allFeeProjects"),
    search,
    searchPlaceholder: text("searchPlaceholder"),
    from: text("fromDate"),
    to: text("toDate"),
  };
}
