/** The new-entry dialog of the journal, accounts and expense pages. */
import { Input, Radio, RadioGroup, Select, SelectItem } from "@heroui/react";
import { useState } from "react";
import { firstKey } from "../../../core/ui/FilterBar";
import { FormDialog } from "../../../core/ui/FormDialog";
import type { Direction, FeeItem } from "../api";

type Translate = (key: string, options?: Record<string, unknown>) => string;

/** The entry being typed: direction, fee item, the amount as typed and a remark. */
export interface EntryForm {
  direction: Direction;
  feeItemId: string;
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
    <FormDialog
      isOpen={open}
      onClose={onClose}
      isDismissable={!busy}
      title={texts.title}
      confirmLabel={texts.confirm}
      cancelLabel={texts.cancel}
      busy={busy}
      onConfirm={() => void confirm()}
    >
      <RadioGroup
        label={texts.feeType}
        orientation="horizontal"
        value={form.direction}
        onValueChange={(v) => setForm({ ...form, direction: v === "out" ? "out" : "in" })}
      >
        <Radio value="in">{texts.income}</Radio>
        <Radio value="out">{texts.expense}</Radio>
      </RadioGroup>
      <Select
        label={texts.project}
        placeholder={texts.projectPlaceholder}
        selectedKeys={form.feeItemId ? [form.feeItemId] : []}
        onSelectionChange={(keys) => setForm({ ...form, feeItemId: firstKey(keys) })}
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
    </FormDialog>
  );
}
