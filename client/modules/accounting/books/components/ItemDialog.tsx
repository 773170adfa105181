/** The dialog of a new or edited report item; its parent is one of the template's items with a code. */
import { Input, Select, SelectItem, Switch, Textarea } from "@heroui/react";
import { useTranslation } from "react-i18next";
import { firstKey } from "../../../../core/ui/FilterBar";
import { FormDialog } from "../../../../core/ui/FormDialog";
import { DATA_TYPES, FORMULA_TYPES, ITEM_LEVELS, str, type ItemForm } from "../reportForms";

export function ItemDialog({
  form,
  items,
  onChange,
  onClose,
  onSave,
}: {
  form: ItemForm | undefined;
  /** The selected template's items (the parent choices). */
  items: Record<string, unknown>[];
  onChange: (f: ItemForm) => void;
  onClose: () => void;
  onSave: () => void;
}) {
  const { t } = useTranslation("ledger");
  const pick = (field: "itemLevel" | "dataType" | "formulaType", fallback: string) => (keys: unknown) =>
    form && onChange({ ...form, [field]: firstKey(keys, fallback) });
  return (
    <FormDialog
      size="2xl"
      isOpen={form !== undefined}
      onClose={onClose}
      title={form?.itemId !== undefined ? t("templates.itemModalEditTitle") : t("templates.itemModalAddTitle")}
      cancelLabel={t("templates.modalCancel")}
      confirmLabel={t("templates.modalSave")}
      onConfirm={onSave}
    >
      {form ? (
        <>
          <div className="grid grid-cols-2 gap-3">
            <Input
              isRequired
              label={t("templates.fieldItemCode")}
              placeholder={t("templates.fieldItemCodePlaceholder")}
              value={form.itemCode}
              onValueChange={(v) => onChange({ ...form, itemCode: v })}
            />
            <Input
              isRequired
              label={t("templates.fieldItemName")}
              placeholder={t("templates.fieldItemNamePlaceholder")}
              value={form.itemName}
              onValueChange={(v) => onChange({ ...form, itemName: v })}
            />
            <Select
              label={t("templates.fieldParentItem")}
              placeholder={t("templates.fieldParentItemPlaceholder")}
              selectedKeys={form.parentCode ? [form.parentCode] : []}
              onSelectionChange={(keys) => onChange({ ...form, parentCode: firstKey(keys) })}
            >
              {items
                .filter((x) => str(x.itemCode) !== "")
                .map((x) => (
                  <SelectItem key={str(x.itemCode)}>{`${str(x.itemCode)} - ${str(x.itemName)}`}</SelectItem>
                ))}
            </Select>
            <Select
              isRequired
              label={t("templates.fieldItemLevel")}
              selectedKeys={[form.itemLevel]}
              onSelectionChange={pick("itemLevel", "1")}
            >
              {ITEM_LEVELS.map((x) => (
                <SelectItem key={x}>{t(`templates.itemLevel.${x}`)}</SelectItem>
              ))}
            </Select>
            <Select
              isRequired
              label={t("templates.fieldDataType")}
              selectedKeys={[form.dataType]}
              onSelectionChange={pick("dataType", "DIRECT")}
            >
              {DATA_TYPES.map((x) => (
                <SelectItem key={x}>{t(`templates.dataType.${x}`)}</SelectItem>
              ))}
            </Select>
            <Select
              isRequired
              label={t("templates.fieldFormulaType")}
              selectedKeys={[form.formulaType]}
              onSelectionChange={pick("formulaType", "DIRECT")}
            >
              {FORMULA_TYPES.map((x) => (
                <SelectItem key={x}>{t(`templates.formulaType.${x}`)}</SelectItem>
              ))}
            </Select>
          </div>
          <Textarea
            label={t("templates.fieldFormula")}
            placeholder={t("templates.fieldFormulaPlaceholder")}
            value={form.calculationRule}
            onValueChange={(v) => onChange({ ...form, calculationRule: v })}
          />
          <div className="flex flex-wrap gap-6">
            <Switch
              isSelected={form.status === "1"}
              onValueChange={(on) => onChange({ ...form, status: on ? "1" : "0" })}
            >
              {form.status === "1" ? t("templates.statusEnabled") : t("templates.statusDisabled")}
            </Switch>
            <Switch isSelected={form.isLeaf} onValueChange={(on) => onChange({ ...form, isLeaf: on })}>
              {t("templates.switchLeaf")}
            </Switch>
            <Switch isSelected={form.isShowZero} onValueChange={(on) => onChange({ ...form, isShowZero: on })}>
              {t("templates.switchShowZero")}
            </Switch>
          </div>
        </>
      ) : null}
    </FormDialog>
  );
}
