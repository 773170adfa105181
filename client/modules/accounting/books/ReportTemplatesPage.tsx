/**
 * "/accounting/report/templates": report templates on the left, the selected
 * template's items on the right, with their dialogs and the server's
 * template validation.
 */
import { Button, Chip } from "@heroui/react";
import { useCallback, useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { confirmAndRun, runAction, toastFailure } from "../../../core/actions/actions";
import { toast } from "../../../core/toast/toast";
import { DataTable, type DataTableColumn } from "../../../core/ui/DataTable";
import { PageHeader } from "../../../core/ui/PageHeader";
import { booksApi } from "./api";
import { ItemDialog } from "./components/ItemDialog";
import { IndentedName } from "./components/ReportParts";
import { TemplateDialog } from "./components/TemplateDialog";
import { TemplateList } from "./components/TemplateList";
import {
  itemFormOf,
  itemProblem,
  newItemForm,
  newTemplateForm,
  str,
  templateBody,
  templateFormOf,
  templateProblem,
  type ItemForm,
  type TemplateForm,
} from "./reportForms";
import { byLineNumber } from "./rules";

type Rec = Record<string, unknown>;
type Row = Rec & { id: string };

export function ReportTemplatesPage() {
  const { t } = useTranslation("ledger");
  const [templates, setTemplates] = useState<Rec[]>([]);
  const [loadingTemplates, setLoadingTemplates] = useState(false);
  const [selected, setSelected] = useState<Rec | undefined>();
  const [items, setItems] = useState<Rec[]>([]);
  const [loadingItems, setLoadingItems] = useState(false);
  const [search, setSearch] = useState("");
  const [templateForm, setTemplateForm] = useState<TemplateForm | undefined>();
  const [itemForm, setItemForm] = useState<ItemForm | undefined>();

  const loadItems = useCallback(
    async (tpl?: Rec) => {
      if (!tpl) {
        setItems([]);
        return;
      }
      setLoadingItems(true);
      try {
        setItems(byLineNumber(await booksApi.items(tpl.templateId)));
      } catch (err) {
        toastFailure(err, t("templates.loadItemsFailed"));
        setItems([]);
      } finally {
        setLoadingItems(false);
      }
    },
    [t],
  );

  /** Loads the templates and selects `keep` again when it is still there, else the first. */
  const loadTemplates = useCallback(
    async (keep?: Rec) => {
      setLoadingTemplates(true);
      try {
        const list = await booksApi.templates();
        setTemplates(list);
        const next = keep ? (list.find((x) => x.templateId === keep.templateId) ?? list[0]) : list[0];
        setSelected(next);
        void loadItems(next);
      } catch (err) {
        toastFailure(err, t("templates.loadTemplatesFailed"));
        setTemplates([]);
      } finally {
        setLoadingTemplates(false);
      }
    },
    [loadItems, t],
  );

  useEffect(() => {
    void loadTemplates();
  }, [loadTemplates]);

  const shown = templates.filter((x) => str(x.templateName).toLowerCase().includes(search.trim().toLowerCase()));

  const saveTemplate = () => {
    if (!templateForm) return;
    const problem = templateProblem(templateForm);
    if (problem) return toast.error(t(problem));
    const editing = templateForm.templateId !== undefined;
    const body = templateBody(templateForm);
    void runAction(() => (editing ? booksApi.updateTemplate(body) : booksApi.createTemplate(body)), {
      success: t(editing ? "templates.updateSuccess" : "templates.createSuccess"),
      failure: t("templates.saveFailed"),
      then: () => {
        setTemplateForm(undefined);
        return loadTemplates(selected);
      },
    });
  };

  const deleteTemplate = (tpl: Rec) =>
    confirmAndRun(t("templates.deleteTemplateConfirm"), () => booksApi.deleteTemplate(tpl.templateId), {
      success: t("templates.deleteSuccess"),
      failure: t("templates.deleteFailed"),
      then: () => loadTemplates(selected && selected.templateId !== tpl.templateId ? selected : undefined),
    });

  const newItem = () => {
    if (!selected) return toast.error(t("templates.validateSelectTemplateFirst"));
    setItemForm(newItemForm(selected.templateId));
  };

  const editItem = (item: Rec) =>
    runAction(
      async () => setItemForm(itemFormOf(await booksApi.item(item.itemId), item.itemId, selected?.templateId)),
      {
        failure: t("templates.loadItemDetailFailed"),
      },
    );

  const saveItem = () => {
    if (!itemForm) return;
    const problem = itemProblem(itemForm);
    if (problem) return toast.error(t(problem));
    const editing = itemForm.itemId !== undefined;
    void runAction(() => (editing ? booksApi.updateItem({ ...itemForm }) : booksApi.createItem({ ...itemForm })), {
      success: t(editing ? "templates.updateSuccess" : "templates.createSuccess"),
      failure: t("templates.saveFailed"),
      then: () => {
        setItemForm(undefined);
        return loadItems(selected);
      },
    });
  };

  const deleteItem = (item: Rec) =>
    confirmAndRun(t("templates.deleteItemConfirm"), () => booksApi.deleteItem(item.itemId), {
      success: t("templates.deleteSuccess"),
      failure: t("templates.deleteFailed"),
      then: () => loadItems(selected),
    });

  const validate = () => {
    if (!selected) return;
    void runAction(() => booksApi.validate(str(selected.templateCode)), {
      success: t("templates.validatePass"),
      failure: t("templates.validateFailed"),
    });
  };

  const itemRows: Row[] = items.map((x, i) => ({ ...x, id: str(x.itemId) || `row-${i}` }));
  const columns: DataTableColumn<Row>[] = [
    { key: "lineNumber", label: t("templates.col.lineNumber"), align: "center", width: 64 },
    { key: "itemCode", label: t("templates.col.itemCode") },
    {
      key: "itemName",
      label: t("templates.col.itemName"),
      render: (r) => <IndentedName level={r.itemLevel} name={str(r.itemName)} />,
    },
    { key: "itemLevel", label: t("templates.col.itemLevel"), align: "center", width: 72 },
    {
      key: "formulaType",
      label: t("templates.col.formulaType"),
      render: (r) => (
        <Chip size="sm" variant="flat">
          {t(`templates.formulaType.${str(r.formulaType)}`, { defaultValue: str(r.formulaType) })}
        </Chip>
      ),
    },
    {
      key: "calculationRule",
      label: t("templates.col.calculationRule"),
      render: (r) => <code className="text-xs">{str(r.calculationRule)}</code>,
    },
    {
      key: "status",
      label: t("templates.col.status"),
      render: (r) =>
        str(r.status) === "1" ? (
          <Chip size="sm" color="success" variant="flat">
            {t("templates.statusEnabled")}
          </Chip>
        ) : (
          <Chip size="sm" variant="flat">
            {t("templates.statusDisabled")}
          </Chip>
        ),
    },
    {
      key: "ops",
      label: t("templates.col.ops"),
      render: (r) => (
        <span className="flex gap-1">
          <Button size="sm" variant="light" aria-label={t("templates.editItemAria")} onPress={() => void editItem(r)}>
            {t("templates.editItemAria")}
          </Button>
          <Button
            size="sm"
            variant="light"
            color="danger"
            aria-label={t("templates.deleteItemAria")}
            onPress={() => void deleteItem(r)}
          >
            {t("templates.deleteItemAria")}
          </Button>
        </span>
      ),
    },
  ];

  return (
    <div className="p-4">
      <PageHeader title={t("templates.title")} description={t("templates.description")} />
      <div className="flex gap-4">
        <TemplateList
          templates={shown}
          loading={loadingTemplates}
          selected={selected}
          search={search}
          onSearch={setSearch}
          onSelect={(x) => {
            setSelected(x);
            void loadItems(x);
          }}
          onNew={() => setTemplateForm(newTemplateForm())}
          onEdit={(x) => setTemplateForm(templateFormOf(x))}
          onDelete={(x) => void deleteTemplate(x)}
        />
        <div className="min-w-0 flex-1">
          <div className="mb-2 flex items-center justify-between">
            <h2 className="text-lg font-semibold">
              {selected
                ? t("templates.itemListTitleWithName", { name: str(selected.templateName) })
                : t("templates.itemListTitle")}
            </h2>
            <span className="flex gap-2">
              <Button size="sm" color="primary" onPress={newItem}>
                {t("templates.addItem")}
              </Button>
              <Button size="sm" color="success" onPress={validate}>
                {t("templates.validate")}
              </Button>
            </span>
          </div>
          <DataTable
            ariaLabel={t("templates.itemsAriaLabel")}
            columns={columns}
            rows={itemRows}
            loading={loadingItems}
            emptyText={selected ? t("templates.emptyItemsNoItem") : t("templates.emptyItemsNoTemplate")}
          />
        </div>
      </div>
      <TemplateDialog
        form={templateForm}
        onChange={setTemplateForm}
        onClose={() => setTemplateForm(undefined)}
        onSave={saveTemplate}
      />
      <ItemDialog
        form={itemForm}
        items={items}
        onChange={setItemForm}
        onClose={() => setItemForm(undefined)}
        onSave={saveItem}
      />
    </div>
  );
}
