/** The ad invoice dialog: a new invoice or a listed one, checked before it is saved. */
import { Input, Select, SelectItem, Textarea } from "@heroui/react";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { runAction } from "../../../core/actions/actions";
import { FormDialog } from "../../../core/ui/FormDialog";
import { firstKey } from "../../../core/ui/FilterBar";
import { toast } from "../../../core/toast/toast";
import { adInvoiceApi } from "../api";
import { INVOICE_STATUSES, invoiceFault, type InvoiceForm } from "../rules";

export interface AdInvoiceDialogProps {
  /** The invoice being edited (its id), none for a new one. */
  id?: string | number;
  initial: InvoiceForm;
  onClose: () => void;
  onSaved: () => void;
}

export function AdInvoiceDialog({ id, initial, onClose, onSaved }: AdInvoiceDialogProps) {
  const { t } = useTranslation("settlement");
  const [form, setForm] = useState<InvoiceForm>(initial);
  const [busy, setBusy] = useState(false);
  const set = (values: Partial<InvoiceForm>) => setForm((f) => ({ ...f, ...values }));
  const label = (k: string) => t(`adInvoices.form.${k}`);
  const field = (k: keyof InvoiceForm, type = "text") => (
    <Input
      size="sm"
      type={type}
      label={label(k)}
      value={form[k]}
      onValueChange={(v) => set({ [k]: v } as Partial<InvoiceForm>)}
    />
  );

  const save = async () => {
    const fault = invoiceFault(form);
    if (fault) {
      toast.error(label(fault));
      return;
    }
    setBusy(true);
    await runAction(() => adInvoiceApi.save(form, id), {
      success: t("adInvoices.toast.saved"),
      then: () => {
        onClose();
        onSaved();
      },
    });
    setBusy(false);
  };

  return (
    <FormDialog
      isOpen
      onClose={onClose}
      size="2xl"
      title={id === undefined ? t("adInvoices.form.createTitle") : t("adInvoices.form.editTitle")}
      cancelLabel={t("adInvoices.form.cancel")}
      confirmLabel={t("adInvoices.form.save")}
      confirmTestId="ad-invoice-save"
      onConfirm={() => void save()}
      busy={busy}
    >
      {field("invoiceNumber")}
      <div className="grid grid-cols-2 gap-3">
        {field("marketplaceName")}
        {field("currency")}
      </div>
      <div className="grid grid-cols-2 gap-3">
        {field("billingPeriodStart", "date")}
        {field("billingPeriodEnd", "date")}
      </div>
      <div className="grid grid-cols-2 gap-3">
        {field("issueDate", "date")}
        {field("dueDate", "date")}
      </div>
      <div className="grid grid-cols-2 gap-3">
        {field("amount", "number")}
        <Select
          size="sm"
          label={label("status")}
          disallowEmptySelection
          selectedKeys={[form.status]}
          onSelectionChange={(keys) => set({ status: firstKey(keys, form.status) })}
        >
          {INVOICE_STATUSES.map((s) => (
            <SelectItem key={s}>{t(`adInvoices.status.${s}`)}</SelectItem>
          ))}
        </Select>
      </div>
      <Textarea size="sm" label={label("notes")} value={form.notes} onValueChange={(v) => set({ notes: v })} />
    </FormDialog>
  );
}
