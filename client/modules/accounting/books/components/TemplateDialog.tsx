/** The dialog of a new or edited report template. */
import { Input, Select, SelectItem, Switch, Textarea } from "@heroui/react";
import { useTranslation } from "react-i18next";
import { FormDialog } from "../../../../core/ui/FormDialog";
import { firstKey } from "../../../../core/ui/FilterBar";
import { TEMPLATE_TYPES, type TemplateForm } from "../reportForms";
import { useTemplateTypeText } from "./ReportParts";

export function TemplateDialog({
  form,
  onChange,
  onClose,
  onSave,
}: {
  /** The form while the dialog is open. */
  form: TemplateForm | undefined;
  onChange: (f: TemplateForm) => void;
  onClose: () => void;
  onSave: () => void;
}) {
  const { t } = useTranslation("ledger");
  const typeText = useTemplateTypeText();
  return (
    <FormDialog
      isOpen={form !== undefined}
      onClose={onClose}
      title={
        form?.templateId !== undefined ? t("templates.templateModalEditTitle") : t("templates.templateModalAddTitle")
      }
      cancelLabel={t("templates.modalCancel")}
      confirmLabel={t("templates.modalSave")}
      onConfirm={onSave}
    >
      {form ? (
        <>
          <Input
            isRequired
            label={t("templates.fieldTemplateName")}
            placeholder={t("templates.fieldTemplateNamePlaceholder")}
            value={form.templateName}
            onValueChange={(v) => onChange({ ...form, templateName: v })}
          />
          <Input
            isRequired
            label={t("templates.fieldTemplateCode")}
            placeholder={t("templates.fieldTemplateCodePlaceholder")}
            value={form.templateCode}
            onValueChange={(v) => onChange({ ...form, templateCode: v })}
          />
          <Select
            isRequired
            label={t("templates.fieldTemplateType")}
            selectedKeys={form.templateType ? [form.templateType] : []}
            onSelectionChange={(keys) => onChange({ ...form, templateType: firstKey(keys) })}
          >
            {TEMPLATE_TYPES.map((x) => (
              <SelectItem key={x}>{typeText(x)}</SelectItem>
            ))}
          </Select>
          <Textarea
            label={t("templates.fieldDescription")}
            placeholder={t("templates.fieldDescriptionPlaceholder")}
            value={form.description}
            onValueChange={(v) => onChange({ ...form, description: v })}
          />
          <Switch isSelected={form.status === 1} onValueChange={(on) => onChange({ ...form, status: on ? 1 : 0 })}>
            {form.status === 1 ? t("templates.statusEnabled") : t("templates.statusDisabled")}
          </Switch>
        </>
      ) : null}
    </FormDialog>
  );
}
