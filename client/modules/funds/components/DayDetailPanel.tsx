/** The entries of the open day below a journal table (journal, accounts and expense pages). */
import { Button, Table, TableBody, TableCell, TableColumn, TableHeader, TableRow } from "@heroui/react";
import { formatDate, formatDateTime, formatMoney } from "../../../core/api";
import type { JournalEntry } from "../api";
import { signOf } from "../rules";
import { LoadingRow } from "./LoadingRow";

export interface DetailTexts {
  heading: string;
  empty: string;
  time: string;
  item: string;
  linkedNumber: string;
  linkedSku: string;
  amount: string;
  remark: string;
  settledOn: (date: string) => string;
  undo: string;
  dash: string;
}

type Translate = (key: string, options?: Record<string, unknown>) => string;

/** The panel's texts: columns, settled-on line and Reverse from `${ns}.…`, the rest as given. */
export function detailTexts(
  t: Translate,
  ns: "common" | "expense",
  own: Pick<DetailTexts, "heading" | "empty" | "dash">,
): DetailTexts {
  const col = (key: string) => t(`${ns}.detailTable.${key}`);
  return {
    ...own,
    time: col("time"),
    item: col("item"),
    linkedNumber: col("linkedNumber"),
    linkedSku: col("linkedSku"),
    amount: col("amount"),
    remark: col("remark"),
    settledOn: (date) => t(`${ns}.settledOn`, { date }),
    undo: t(`${ns}.undo`),
  };
}

/** A Reverse button only for entries without a linked document (those were booked by hand). */
export function DayDetailPanel({
  texts,
  entries,
  loading,
  coloured,
  currencyOf,
  onReverse,
}: {
  texts: DetailTexts;
  entries: JournalEntry[];
  loading: boolean;
  /** Expense page: expense in the success colour, everything else in the danger colour. */
  coloured?: boolean;
  /** The currency an entry's amount is written in; undefined writes a plain number. */
  currencyOf: (entry: JournalEntry) => string | undefined;
  onReverse: (entry: JournalEntry) => void;
}) {
  const dashed = (v: string | undefined) => (v ? v : texts.dash);
  return (
    <section className="mt-3 rounded-medium border border-default-200 p-3" data-testid="day-detail">
      <h2 className="mb-2 text-base font-semibold">{texts.heading}</h2>
      {loading ? (
        <LoadingRow />
      ) : (
        <Table aria-label={texts.heading} removeWrapper>
          <TableHeader>
            <TableColumn>{texts.time}</TableColumn>
            <TableColumn>{texts.item}</TableColumn>
            <TableColumn>{texts.linkedNumber}</TableColumn>
            <TableColumn>{texts.linkedSku}</TableColumn>
            <TableColumn>{texts.amount}</TableColumn>
            <TableColumn>{texts.remark}</TableColumn>
          </TableHeader>
          <TableBody emptyContent={texts.empty} items={entries}>
            {(e) => (
              <TableRow key={e.id}>
                <TableCell>{formatDateTime(e.bookedAt)}</TableCell>
                <TableCell>{dashed(e.feeItemName)}</TableCell>
                <TableCell>{dashed(e.linkedNumber)}</TableCell>
                <TableCell>{dashed(e.linkedSku)}</TableCell>
                <TableCell>
                  <div className="flex flex-wrap items-center gap-2">
                    <span className={coloured ? (e.direction === "out" ? "text-success" : "text-danger") : undefined}>
                      {signOf(e.direction)}
                      {formatMoney(e.amount, currencyOf(e))}
                    </span>
                    {e.settledOn ? (
                      <span className="text-xs text-default-500">{texts.settledOn(formatDate(e.settledOn))}</span>
                    ) : null}
                    {!e.linkedNumber ? (
                      <Button size="sm" variant="light" color="danger" onPress={() => onReverse(e)}>
                        {texts.undo}
                      </Button>
                    ) : null}
                  </div>
                </TableCell>
                <TableCell>{dashed(e.remark)}</TableCell>
              </TableRow>
            )}
          </TableBody>
        </Table>
      )}
    </section>
  );
}
