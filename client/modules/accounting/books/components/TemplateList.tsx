/** The left panel of the templates page: search, New Template and the templates with edit and delete. */
import { Button, Card, CardBody, Input, Spinner } from "@heroui/react";
import { useTranslation } from "react-i18next";
import { str } from "../reportForms";
import { useTemplateTypeText } from "./ReportParts";

type Rec = Record<string, unknown>;

export function TemplateList({
  templates,
  loading,
  selected,
  search,
  onSearch,
  onSelect,
  onNew,
  onEdit,
  onDelete,
}: {
  /** The templates the search lets through. */
  templates: Rec[];
  loading: boolean;
  selected: Rec | undefined;
  search: string;
  onSearch: (v: string) => void;
  onSelect: (x: Rec) => void;
  onNew: () => void;
  onEdit: (x: Rec) => void;
  onDelete: (x: Rec) => void;
}) {
  const { t } = useTranslation("ledger");
  const typeText = useTemplateTypeText();
  return (
    <Card className="w-72 shrink-0">
      <CardBody className="gap-2">
        <Input size="sm" placeholder={t("templates.searchPlaceholder")} value={search} onValueChange={onSearch} />
        <Button color="success" size="sm" onPress={onNew}>
          {t("templates.newTemplate")}
        </Button>
        {loading ? (
          <Spinner size="sm" label={t("common.loading")} />
        ) : templates.length === 0 ? (
          <p className="text-sm text-default-500">{t("templates.emptyTemplates")}</p>
        ) : (
          <ul className="flex flex-col gap-1" data-testid="template-list">
            {templates.map((x) => (
              <li
                key={str(x.templateId)}
                className={`flex cursor-pointer items-center justify-between rounded-medium px-2 py-1 ${
                  selected?.templateId === x.templateId ? "bg-primary-100" : "hover:bg-default-100"
                }`}
                onClick={() => onSelect(x)}
              >
                <span className="min-w-0">
                  <span className="block truncate text-sm font-medium">{str(x.templateName)}</span>
                  <span className="block text-xs text-default-500">{typeText(x.templateType)}</span>
                </span>
                <span className="flex shrink-0">
                  <Button
                    isIconOnly
                    size="sm"
                    variant="light"
                    aria-label={t("templates.editTemplateAria")}
                    onPress={() => onEdit(x)}
                  >
                    ✎
                  </Button>
                  <Button
                    isIconOnly
                    size="sm"
                    variant="light"
                    color="danger"
                    aria-label={t("templates.deleteTemplateAria")}
                    onPress={() => onDelete(x)}
                  >
                    ✕
                  </Button>
                </span>
              </li>
            ))}
          </ul>
        )}
      </CardBody>
    </Card>
  );
}
