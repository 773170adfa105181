/** The add / edit dialog of an administration table: its form fields in two columns. */
import { Input, Select, SelectItem, Textarea } from "@heroui/react";
import { useTranslation } from "react-i18next";
import { FormDialog } from "../../../core/ui/FormDialog";
import { firstKey } from "../../../core/ui/FilterBar";
import { OPTION_LISTS, type EntityDef, type FieldDef } from "../definitions";
import type { FormValues } from "../rules";

export interface RecordDialogProps {
  def: EntityDef;
  /** The values on edit; null while closed. */
  form: FormValues | null;
  editing: boolean;
  busy: boolean;
  onChange: (form: FormValues) => void;
  onClose: () => void;
  onConfirm: () => void;
}

export function RecordDialog({ def, form, editing, busy, onChange, onClose, onConfirm }: RecordDialogProps) {
  const { t } = useTranslation("code");
  const entity = t(`${def.group}.entityName`);
  const set = (key: string) => (value: string) => form && onChange({ ...form, [key]: value });

  const fieldOf = (f: FieldDef) => {
    const value = form?.[f.key] ?? "";
    const label = t(f.label);
    const common = {
      label,
      isRequired: f.required,
      "data-field": f.key,
    };
    if (f.kind === "select" && f.options) {
      return (
        <Select
          key={f.key}
          {...common}
          placeholder={t("crud.selectPlaceholder", { label })}
          selectedKeys={value ? [value] : []}
          onSelectionChange={(keys) => set(f.key)(firstKey(keys))}
        >
          {OPTION_LISTS[f.options].map((v) => (
            <SelectItem key={v}>{t(`options.${f.options}.${v}`)}</SelectItem>
          ))}
        </Select>
      );
    }
    const placeholder = f.placeholder ? t(f.placeholder) : t("crud.inputPlaceholder", { label });
    if (f.kind === "multiline") {
      return (
        <Textarea
          key={f.key}
          {...common}
          className="col-span-2"
          minRows={2}
          placeholder={placeholder}
          value={value}
          onValueChange={set(f.key)}
        />
      );
    }
    return (
      <Input
        key={f.key}
        {...common}
        type={f.kind === "number" ? "number" : "text"}
        placeholder={placeholder}
        value={value}
        onValueChange={set(f.key)}
      />
    );
  };

  return (
    <FormDialog
      isOpen={form !== null}
      onClose={onClose}
      title={t(editing ? "crud.editTitle" : "crud.addTitle", { entity })}
      size="3xl"
      scrollBehavior="inside"
      isDismissable={false}
      cancelLabel={t("crud.cancel")}
      confirmLabel={t("crud.confirm")}
      onConfirm={onConfirm}
      busy={busy}
    >
      <div className="grid grid-cols-2 gap-3" data-testid="code-record-form">
        {def.fields.map(fieldOf)}
      </div>
    </FormDialog>
  );
}
