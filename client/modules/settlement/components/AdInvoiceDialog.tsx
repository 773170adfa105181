/** The ad invoice dialog: a new invoice or a listed one, checked before it is saved. */
import { Select, SelectItem, Textarea } from "@heroui/react";
import { useTranslation } from "react-i18next";
import { firstKey } from "../../../core/ui/FilterBar";
import { adInvoiceApi } from "../api";
import { INVOICE_STATUSES, invoiceFault, type InvoiceForm } from "../rules";
import { RecordDialog } from "./RecordDialog";

export interface AdInvoiceDialogProps {
  /** The invoice being edited (its id), none for a new one. */
  id?: string | number;
  initial: InvoiceForm;
  onClose: () => void;
  onSaved: () => void;
}

const saveInvoice = (form: InvoiceForm, id?: string | number) => adInvoiceApi.save(form, id);

export function AdInvoiceDialog(props: AdInvoiceDialogProps) {
  const { t } = useTranslation("settlement");
  return (
    <RecordDialog
      {...props}
      ns="settlement"
      prefix="adInvoices"
      fault={invoiceFault}
      save={saveInvoice}
      confirmTestId="ad-invoice-save"
    >
      {({ form, set, label, field }) => (
        <>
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
        </>
      )}
    </RecordDialog>
  );
}
