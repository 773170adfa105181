/** The dialog shell of a settlement record (an ad invoice, a channel order): its form, its check and its save. */
import { Button, Input } from "@heroui/react";
import { useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { runAction } from "../../../core/actions/actions";
import { toast } from "../../../core/toast/toast";
import { FormDialog } from "../../../core/ui/FormDialog";

/** What the dialog gives its fields. */
export interface RecordFormKit<F> {
  form: F;
  set: (values: Partial<F>) => void;
  /** The label of a form field (or of a fault). */
  label: (key: string) => string;
  /** A text input of one field. */
  field: (key: keyof F & string, type?: string) => ReactNode;
}

export interface RecordDialogProps<F extends { [K in keyof F]: string }> {
  /** The translation namespace and the key prefix of the record's texts (`<prefix>.form.*`, `<prefix>.toast.saved`). */
  ns: string;
  prefix: string;
  /** The record being edited (its id), none for a new one. */
  id?: string | number;
  initial: F;
  /** The form field at fault, none when the form can be saved. */
  fault: (form: F) => string | undefined;
  save: (form: F, id?: string | number) => Promise<unknown>;
  confirmTestId: string;
  onClose: () => void;
  onSaved: () => void;
  children: (kit: RecordFormKit<F>) => ReactNode;
}

export function RecordDialog<F extends { [K in keyof F]: string }>({
  ns,
  prefix,
  id,
  initial,
  fault,
  save,
  confirmTestId,
  onClose,
  onSaved,
  children,
}: RecordDialogProps<F>) {
  const { t } = useTranslation(ns);
  const [form, setForm] = useState<F>(initial);
  const [busy, setBusy] = useState(false);
  const set = (values: Partial<F>) => setForm((f) => ({ ...f, ...values }));
  const label = (k: string) => t(`${prefix}.form.${k}`);
  const field = (k: keyof F & string, type = "text") => (
    <Input
      size="sm"
      type={type}
      label={label(k)}
      value={form[k] as string}
      onValueChange={(v) => set({ [k]: v } as Partial<F>)}
    />
  );

  const submit = async () => {
    const wrong = fault(form);
    if (wrong) {
      toast.error(label(wrong));
      return;
    }
    setBusy(true);
    await runAction(() => save(form, id), {
      success: t(`${prefix}.toast.saved`),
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
      title={id === undefined ? t(`${prefix}.form.createTitle`) : t(`${prefix}.form.editTitle`)}
      cancelLabel={t(`${prefix}.form.cancel`)}
      confirmLabel={t(`${prefix}.form.save`)}
      confirmTestId={confirmTestId}
      onConfirm={() => void submit()}
      busy={busy}
    >
      {children({ form, set, label, field })}
    </FormDialog>
  );
}

/** The Edit and Delete buttons of a record's row. */
export function RowActions({
  editLabel,
  deleteLabel,
  onEdit,
  onDelete,
}: {
  editLabel: string;
  deleteLabel: string;
  onEdit: () => void;
  onDelete: () => void;
}) {
  return (
    <div className="flex gap-1">
      <Button size="sm" variant="light" color="primary" onPress={onEdit}>
        {editLabel}
      </Button>
      <Button size="sm" variant="light" color="danger" onPress={onDelete}>
        {deleteLabel}
      </Button>
    </div>
  );
}
