/** The columns and choices the journal tables share (journal, accounts and expense pages). */
import { formatMoney } from "../../../core/api";
import type { DataTableColumn } from "../../../core/ui/DataTable";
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
