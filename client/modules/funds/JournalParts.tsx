/** Pieces shared by the journal, the accounts page and the expense page: the day detail panel and the entry dialog. */
import {
  Button,
  Input,
  Radio,
  RadioGroup,
  Select,
  SelectItem,
  Table,
  TableBody,
  TableCell,
  TableColumn,
  TableHeader,
  TableRow,
} from "@heroui/react";
import { useState } from "react";
import { formatDate, formatDateTime, formatMoney } from "../../core/api";
import type { DataTableColumn } from "../../core/ui/DataTable";
import type { DayRow, FeeItem, JournalEntry } from "./api";
import { FundsDialog, LoadingRow } from "./FundsUi";
import { firstKey } from "./loaders";
import { signOf } from "./rules";

/** The currency a row's amounts are written in; undefined writes plain numbers (a page whose headers name it). */
export type CurrencyOfRow<R> = (row: R) => string | undefined;

/** The income, expense and balance columns of a day row. */
export function sumColumns(
  income: string,
  expense: string,
  balance: string,
  currencyOf: CurrencyOfRow<DayRow>,
): DataTableColumn<DayRow & { id: string }>[] {
  const money = (value: unknown, r: DayRow) => formatMoney(value, currencyOf(r));
  return [
    { key: "insum", label: income, align: "end", render: (r) => money(r.insum, r) },
    { key: "outsum", label: expense, align: "end", render: (r) => money(r.outsum, r) },
    { key: "balance", label: balance, align: "end", render: (r) => money(r.balance, r) },
  ];
}

/** The key of a day row: its day, and its currency where rows of several currencies share a day. */
export const dayKey = (r: DayRow) => (r.currency ? `${r.createtime}|${r.currency}` : r.createtime);

/** The day and currency of a day row's key. */
export function splitDayKey(key: string): { day: string; currency?: string } {
  const at = key.lastIndexOf("|");
  return at < 0 ? { day: key } : { day: key.slice(0, at), currency: key.slice(at + 1) };
}

/** Fee items as the choices of a filter. */
export const feeItemChoices = (items: FeeItem[]) => items.map((i) => ({ key: i.id, label: i.name }));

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

/** The entries of the open day below the table; a Reverse button only for entries without a linked number. */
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
  currencyOf: CurrencyOfRow<JournalEntry>;
  /** Expense page: expense in the success colour, everything else in the danger colour. */
  coloured?: boolean;
  onReverse: (entry: JournalEntry) => void;
}) {
  const dashed = (v: string | null | undefined) => (v ? v : texts.dash);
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
                <TableCell>{formatDateTime(e.createtime)}</TableCell>
                <TableCell>{dashed(e.name)}</TableCell>
                <TableCell>{dashed(e.number)}</TableCell>
                <TableCell>{dashed(e.sku)}</TableCell>
                <TableCell>
                  <div className="flex flex-wrap items-center gap-2">
                    <span className={coloured ? (e.ftype === "out" ? "text-success" : "text-danger") : undefined}>
                      {signOf(e.ftype)}
                      {formatMoney(e.amount, currencyOf(e))}
                    </span>
                    {e.postdate ? (
                      <span className="text-xs text-default-500">{texts.settledOn(formatDate(e.postdate))}</span>
                    ) : null}
                    {!e.number ? (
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

type Translate = (key: string, options?: Record<string, unknown>) => string;

/** The detail panel's texts: columns, settled-on line and Reverse from `${ns}.…`, the rest as given. */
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

export interface EntryForm {
  ftype: "in" | "out";
  projectid: string;
  amount: string;
  remark: string;
}

export interface EntryTexts {
  title: string;
  feeType: string;
  income: string;
  expense: string;
  project: string;
  projectPlaceholder?: string;
  amount: string;
  amountPlaceholder?: string;
  amountSuffix?: string;
  remark: string;
  remarkPlaceholder?: string;
  cancel: string;
  confirm: string;
}

/** The entry dialog's texts: title and field labels from `${base}.…`, the buttons (and any extra) as given. */
export function entryTexts(
  t: Translate,
  base: "common.record" | "expense.recordModal",
  own: Pick<EntryTexts, "cancel" | "confirm"> & Partial<EntryTexts>,
): EntryTexts {
  const text = (key: string) => t(`${base}.${key}`);
  return {
    title: text("title"),
    feeType: text("feeType"),
    income: text("income"),
    expense: text("expense"),
    project: text("project"),
    amount: text("amount"),
    remark: text("remark"),
    ...own,
  };
}

/** The new-entry dialog. `onConfirm` resolves true when the entry was saved (the dialog then closes). */
export function EntryDialog({
  open,
  initial,
  feeItems,
  texts,
  onClose,
  onConfirm,
}: {
  open: boolean;
  initial: EntryForm;
  feeItems: FeeItem[];
  texts: EntryTexts;
  onClose: () => void;
  onConfirm: (form: EntryForm) => Promise<boolean>;
}) {
  const [form, setForm] = useState<EntryForm>(initial);
  const [busy, setBusy] = useState(false);
  const [openedWith, setOpenedWith] = useState<EntryForm | undefined>();
  if (open && openedWith !== initial) {
    setOpenedWith(initial);
    setForm(initial);
  }
  const confirm = async () => {
    setBusy(true);
    try {
      await onConfirm(form);
    } finally {
      setBusy(false);
    }
  };
  return (
    <FundsDialog
      isOpen={open}
      onClose={onClose}
      isDismissable={!busy}
      title={texts.title}
      confirm={{ text: texts.confirm, cancel: texts.cancel, isLoading: busy, onPress: () => void confirm() }}
    >
      <RadioGroup
        label={texts.feeType}
        orientation="horizontal"
        value={form.ftype}
        onValueChange={(v) => setForm({ ...form, ftype: v === "out" ? "out" : "in" })}
      >
        <Radio value="in">{texts.income}</Radio>
        <Radio value="out">{texts.expense}</Radio>
      </RadioGroup>
      <Select
        label={texts.project}
        placeholder={texts.projectPlaceholder}
        selectedKeys={form.projectid ? [form.projectid] : []}
        onSelectionChange={(keys) => setForm({ ...form, projectid: firstKey(keys) })}
      >
        {feeItems.map((i) => (
          <SelectItem key={i.id}>{i.name}</SelectItem>
        ))}
      </Select>
      <Input
        label={texts.amount}
        placeholder={texts.amountPlaceholder}
        value={form.amount}
        onValueChange={(v) => setForm({ ...form, amount: v })}
        endContent={texts.amountSuffix ? <span className="text-sm text-default-500">{texts.amountSuffix}</span> : null}
        inputMode="decimal"
      />
      <Input
        label={texts.remark}
        placeholder={texts.remarkPlaceholder}
        value={form.remark}
        onValueChange={(v) => setForm({ ...form, remark: v })}
      />
    </FundsDialog>
  );
}
