/** Financial reports: template maintenance, the report viewer and report generation with printing. */
import {
  Button,
  Card,
  CardBody,
  Chip,
  Input,
  Modal,
  ModalBody,
  ModalContent,
  ModalHeader,
  Select,
  SelectItem,
  Spinner,
  Switch,
  Tab,
  Tabs,
  Textarea,
} from "@heroui/react";
import { useCallback, useEffect, useMemo, useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { parseAmount } from "../../../core/api";
import { toast } from "../../../core/toast/toast";
import { DataTable, type DataTableColumn } from "../../../core/ui/DataTable";
import { PageHeader } from "../../../core/ui/PageHeader";
import { DialogFooter } from "../FormDialog";
import { confirmAndRun, failureText } from "../failure";
import { booksApi, itemsOf } from "./api";
import { byLineNumber, formatReportAmount, monthOptions } from "./rules";

type Rec = Record<string, unknown>;
type Row = Rec & { id: string };

const TEMPLATE_TYPES = ["BALANCE_SHEET", "INCOME_STATEMENT", "CASH_FLOW", "EQUITY_CHANGE"];
const TYPE_KEY: Record<string, string> = {
  BALANCE_SHEET: "1",
  INCOME_STATEMENT: "2",
  CASH_FLOW: "3",
  EQUITY_CHANGE: "4",
};
const UNITS = ["1", "1000", "10000"];
const NONE = "none";
const str = (v: unknown) => (v === undefined || v === null ? "" : String(v));

function useTemplateTypeText() {
  const { t } = useTranslation("ledger");
  return (value: unknown) => {
    const v = str(value);
    if (v === "") return "—";
    return TYPE_KEY[v] ? t(`templates.templateType.${TYPE_KEY[v]}`) : v;
  };
}

/** Printing shows only the report card. */
function PrintStyle() {
  return (
    <style>{`@media print {
  body * { visibility: hidden !important; }
  [data-print-report], [data-print-report] * { visibility: visible !important; }
  [data-print-report] { position: absolute; left: 0; top: 0; width: 100%; }
  [data-print-hide] { display: none !important; }
}`}</style>
  );
}

// ---- Report table ----------------------------------------------------------

function ReportTable({
  lines,
  unit,
  ns,
  loading,
}: {
  lines: Rec[];
  unit: string;
  ns: "reportItems" | "reportGenerate";
  loading?: boolean;
}) {
  const { t } = useTranslation("ledger");
  const rows: Row[] = lines.map((l, i) => ({ ...l, id: `${str(l.itemId)}-${i}` }));
  const columns: DataTableColumn<Row>[] = [
    {
      key: "itemName",
      label: t(`${ns}.col.itemName`),
      render: (r) => {
        const level = parseAmount(r.itemLevel) ?? 1;
        return <span style={{ paddingLeft: Math.max(0, level - 1) * 20 }}>{str(r.itemName) || "—"}</span>;
      },
    },
    { key: "lineNumber", label: t(`${ns}.col.lineNumber`), align: "center", render: (r) => str(r.lineNumber) || "—" },
    { key: "amount", label: t(`${ns}.col.amount`), align: "end", render: (r) => formatReportAmount(r.amount, unit) },
    {
      key: "comparisonAmount",
      label: t(`${ns}.col.comparisonAmount`),
      align: "end",
      render: (r) => formatReportAmount(r.comparisonAmount, unit),
    },
    {
      key: "changeAmount",
      label: t(`${ns}.col.change`),
      align: "end",
      render: (r) => {
        const change = parseAmount(r.changeAmount) ?? 0;
        const rate = str(r.changeRate);
        return (
          <span className="inline-flex items-center gap-2">
            <span className={change > 0 ? "text-success" : change < 0 ? "text-danger" : undefined}>
              {formatReportAmount(r.changeAmount, unit)}
            </span>
            {rate !== "" ? (
              <Chip size="sm" variant="flat" color={change >= 0 ? "success" : "danger"}>
                {rate}
              </Chip>
            ) : null}
          </span>
        );
      },
    },
  ];
  return (
    <DataTable
      ariaLabel={t(`${ns}.title`)}
      columns={columns}
      rows={rows}
      loading={loading}
      emptyText={t("common.empty")}
    />
  );
}

function MonthSelect({
  label,
  value,
  onChange,
  allowNone,
}: {
  label: string;
  value?: string;
  onChange: (v?: string) => void;
  allowNone?: boolean;
}) {
  const months = useMemo(() => monthOptions(), []);
  return (
    <Select
      size="sm"
      className="w-44"
      label={label}
      selectedKeys={value ? [value] : allowNone ? [NONE] : []}
      onSelectionChange={(keys) => {
        const v = Array.from(keys as Set<string>)[0];
        onChange(v && v !== NONE ? v : undefined);
      }}
    >
      {[...(allowNone ? [{ value: NONE, label: "—" }] : []), ...months].map((m) => (
        <SelectItem key={m.value}>{m.label}</SelectItem>
      ))}
    </Select>
  );
}

function UnitSelect({
  ns,
  value,
  onChange,
}: {
  ns: "reportItems" | "reportGenerate";
  value: string;
  onChange: (v: string) => void;
}) {
  const { t } = useTranslation("ledger");
  return (
    <Select
      size="sm"
      className="w-36"
      label={t(`${ns}.fieldAmountUnit`)}
      selectedKeys={[value]}
      onSelectionChange={(keys) => {
        const v = Array.from(keys as Set<string>)[0];
        if (v) onChange(v);
      }}
    >
      {UNITS.map((u) => (
        <SelectItem key={u}>{t(`${ns}.amountUnit.${u}`)}</SelectItem>
      ))}
    </Select>
  );
}

// ---- Templates page --------------------------------------------------------

interface TemplateForm {
  templateId?: unknown;
  templateName: string;
  templateCode: string;
  templateType: string;
  description: string;
  status: number;
}

interface ItemForm {
  itemId?: unknown;
  templateId?: unknown;
  itemCode: string;
  itemName: string;
  parentCode: string;
  itemLevel: string;
  dataType: string;
  formulaType: string;
  calculationRule: string;
  status: string;
  isLeaf: boolean;
  isShowZero: boolean;
}

export function ReportTemplatesPage() {
  const { t } = useTranslation("ledger");
  const typeText = useTemplateTypeText();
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
        setItems(byLineNumber(itemsOf(await booksApi.items(tpl.templateId))));
      } catch (err) {
        toast.error(failureText(err, t("templates.loadItemsFailed")));
        setItems([]);
      } finally {
        setLoadingItems(false);
      }
    },
    [t],
  );

  const loadTemplates = useCallback(
    async (keep?: Rec) => {
      setLoadingTemplates(true);
      try {
        const list = (await booksApi.templates())?.rows ?? [];
        setTemplates(list);
        const next = keep ? (list.find((x) => x.templateId === keep.templateId) ?? list[0]) : list[0];
        setSelected(next);
        void loadItems(next);
      } catch (err) {
        toast.error(failureText(err, t("templates.loadTemplatesFailed")));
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

  const saveTemplate = async () => {
    if (!templateForm) return;
    if (templateForm.templateName.trim() === "") return toast.error(t("templates.validateNeedTemplateName"));
    if (templateForm.templateCode.trim() === "") return toast.error(t("templates.validateNeedTemplateCode"));
    if (templateForm.templateType === "") return toast.error(t("templates.validateNeedTemplateType"));
    try {
      const body = { ...templateForm };
      if (templateForm.templateId !== undefined) {
        await booksApi.updateTemplate(body);
        toast.success(t("templates.updateSuccess"));
      } else {
        delete body.templateId;
        await booksApi.createTemplate(body);
        toast.success(t("templates.createSuccess"));
      }
      setTemplateForm(undefined);
      await loadTemplates(selected);
    } catch (err) {
      toast.error(failureText(err, t("templates.saveFailed")));
    }
  };

  const deleted = { success: t("templates.deleteSuccess"), failed: t("templates.deleteFailed") };
  const deleteTemplate = (tpl: Rec) =>
    confirmAndRun(
      t("templates.deleteTemplateConfirm"),
      () => booksApi.deleteTemplate(tpl.templateId),
      deleted,
      () => loadTemplates(selected && selected.templateId !== tpl.templateId ? selected : undefined),
      failureText,
    );

  const newItem = () => {
    if (!selected) return toast.error(t("templates.validateSelectTemplateFirst"));
    setItemForm({
      templateId: selected.templateId,
      itemCode: "",
      itemName: "",
      parentCode: "",
      itemLevel: "1",
      dataType: "DIRECT",
      formulaType: "DIRECT",
      calculationRule: "",
      status: "1",
      isLeaf: false,
      isShowZero: true,
    });
  };

  const editItem = async (item: Rec) => {
    try {
      const d = (await booksApi.item(item.itemId)) ?? {};
      setItemForm({
        itemId: d.itemId ?? item.itemId,
        templateId: selected?.templateId ?? d.templateId,
        itemCode: str(d.itemCode),
        itemName: str(d.itemName),
        parentCode: str(d.parentCode),
        itemLevel: str(d.itemLevel) || "1",
        dataType: str(d.dataType) || "DIRECT",
        formulaType: str(d.formulaType) || "DIRECT",
        calculationRule: str(d.calculationRule),
        status: str(d.status) || "1",
        isLeaf: d.isLeaf === true || d.isLeaf === 1 || d.isLeaf === "1",
        isShowZero:
          d.isShowZero === undefined || d.isShowZero === null
            ? true
            : d.isShowZero === true || d.isShowZero === 1 || d.isShowZero === "1",
      });
    } catch (err) {
      toast.error(failureText(err, t("templates.loadItemDetailFailed")));
    }
  };

  const saveItem = async () => {
    if (!itemForm) return;
    if (itemForm.itemCode.trim() === "") return toast.error(t("templates.validateNeedItemCode"));
    if (itemForm.itemName.trim() === "") return toast.error(t("templates.validateNeedItemName"));
    try {
      if (itemForm.itemId !== undefined) {
        await booksApi.updateItem({ ...itemForm });
        toast.success(t("templates.updateSuccess"));
      } else {
        await booksApi.createItem({ ...itemForm });
        toast.success(t("templates.createSuccess"));
      }
      setItemForm(undefined);
      await loadItems(selected);
    } catch (err) {
      toast.error(failureText(err, t("templates.saveFailed")));
    }
  };

  const deleteItem = (item: Rec) =>
    confirmAndRun(
      t("templates.deleteItemConfirm"),
      () => booksApi.deleteItem(item.itemId),
      deleted,
      () => loadItems(selected),
      failureText,
    );

  const validate = async () => {
    if (!selected) return;
    try {
      await booksApi.validate(str(selected.templateCode));
      toast.success(t("templates.validatePass"));
    } catch (err) {
      toast.error(failureText(err, t("templates.validateFailed")));
    }
  };

  const itemRows: Row[] = items.map((x, i) => ({ ...x, id: str(x.itemId) || `row-${i}` }));
  const columns: DataTableColumn<Row>[] = [
    { key: "lineNumber", label: t("templates.col.lineNumber"), align: "center", width: 64 },
    { key: "itemCode", label: t("templates.col.itemCode") },
    {
      key: "itemName",
      label: t("templates.col.itemName"),
      render: (r) => (
        <span style={{ paddingLeft: Math.max(0, (parseAmount(r.itemLevel) ?? 1) - 1) * 20 }}>{str(r.itemName)}</span>
      ),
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
        <Card className="w-72 shrink-0">
          <CardBody className="gap-2">
            <Input size="sm" placeholder={t("templates.searchPlaceholder")} value={search} onValueChange={setSearch} />
            <Button
              color="success"
              size="sm"
              onPress={() =>
                setTemplateForm({ templateName: "", templateCode: "", templateType: "", description: "", status: 1 })
              }
            >
              {t("templates.newTemplate")}
            </Button>
            {loadingTemplates ? (
              <Spinner size="sm" label={t("common.loading")} />
            ) : shown.length === 0 ? (
              <p className="text-sm text-default-500">{t("templates.emptyTemplates")}</p>
            ) : (
              <ul className="flex flex-col gap-1" data-testid="template-list">
                {shown.map((x) => (
                  <li
                    key={str(x.templateId)}
                    className={`flex cursor-pointer items-center justify-between rounded-medium px-2 py-1 ${
                      selected?.templateId === x.templateId ? "bg-primary-100" : "hover:bg-default-100"
                    }`}
                    onClick={() => {
                      setSelected(x);
                      void loadItems(x);
                    }}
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
                        onPress={() =>
                          setTemplateForm({
                            templateId: x.templateId,
                            templateName: str(x.templateName),
                            templateCode: str(x.templateCode),
                            templateType: str(x.templateType),
                            description: str(x.description),
                            status: x.status === undefined || x.status === null ? 1 : Number(x.status),
                          })
                        }
                      >
                        ✎
                      </Button>
                      <Button
                        isIconOnly
                        size="sm"
                        variant="light"
                        color="danger"
                        aria-label={t("templates.deleteTemplateAria")}
                        onPress={() => void deleteTemplate(x)}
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
              <Button size="sm" color="success" onPress={() => void validate()}>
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

      <Modal isOpen={templateForm !== undefined} onClose={() => setTemplateForm(undefined)}>
        <ModalContent>
          <ModalHeader>
            {templateForm?.templateId !== undefined
              ? t("templates.templateModalEditTitle")
              : t("templates.templateModalAddTitle")}
          </ModalHeader>
          {templateForm ? (
            <ModalBody>
              <Input
                isRequired
                label={t("templates.fieldTemplateName")}
                placeholder={t("templates.fieldTemplateNamePlaceholder")}
                value={templateForm.templateName}
                onValueChange={(v) => setTemplateForm({ ...templateForm, templateName: v })}
              />
              <Input
                isRequired
                label={t("templates.fieldTemplateCode")}
                placeholder={t("templates.fieldTemplateCodePlaceholder")}
                value={templateForm.templateCode}
                onValueChange={(v) => setTemplateForm({ ...templateForm, templateCode: v })}
              />
              <Select
                isRequired
                label={t("templates.fieldTemplateType")}
                selectedKeys={templateForm.templateType ? [templateForm.templateType] : []}
                onSelectionChange={(keys) =>
                  setTemplateForm({ ...templateForm, templateType: Array.from(keys as Set<string>)[0] ?? "" })
                }
              >
                {TEMPLATE_TYPES.map((x) => (
                  <SelectItem key={x}>{typeText(x)}</SelectItem>
                ))}
              </Select>
              <Textarea
                label={t("templates.fieldDescription")}
                placeholder={t("templates.fieldDescriptionPlaceholder")}
                value={templateForm.description}
                onValueChange={(v) => setTemplateForm({ ...templateForm, description: v })}
              />
              <Switch
                isSelected={templateForm.status === 1}
                onValueChange={(on) => setTemplateForm({ ...templateForm, status: on ? 1 : 0 })}
              >
                {templateForm.status === 1 ? t("templates.statusEnabled") : t("templates.statusDisabled")}
              </Switch>
            </ModalBody>
          ) : null}
          <DialogFooter
            cancelLabel={t("templates.modalCancel")}
            confirmLabel={t("templates.modalSave")}
            onCancel={() => setTemplateForm(undefined)}
            onConfirm={() => void saveTemplate()}
          />
        </ModalContent>
      </Modal>

      <Modal size="2xl" isOpen={itemForm !== undefined} onClose={() => setItemForm(undefined)}>
        <ModalContent>
          <ModalHeader>
            {itemForm?.itemId !== undefined ? t("templates.itemModalEditTitle") : t("templates.itemModalAddTitle")}
          </ModalHeader>
          {itemForm ? (
            <ModalBody>
              <div className="grid grid-cols-2 gap-3">
                <Input
                  isRequired
                  label={t("templates.fieldItemCode")}
                  placeholder={t("templates.fieldItemCodePlaceholder")}
                  value={itemForm.itemCode}
                  onValueChange={(v) => setItemForm({ ...itemForm, itemCode: v })}
                />
                <Input
                  isRequired
                  label={t("templates.fieldItemName")}
                  placeholder={t("templates.fieldItemNamePlaceholder")}
                  value={itemForm.itemName}
                  onValueChange={(v) => setItemForm({ ...itemForm, itemName: v })}
                />
                <Select
                  label={t("templates.fieldParentItem")}
                  placeholder={t("templates.fieldParentItemPlaceholder")}
                  selectedKeys={itemForm.parentCode ? [itemForm.parentCode] : []}
                  onSelectionChange={(keys) =>
                    setItemForm({ ...itemForm, parentCode: Array.from(keys as Set<string>)[0] ?? "" })
                  }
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
                  selectedKeys={[itemForm.itemLevel]}
                  onSelectionChange={(keys) =>
                    setItemForm({ ...itemForm, itemLevel: Array.from(keys as Set<string>)[0] ?? "1" })
                  }
                >
                  {["1", "2", "3", "4"].map((x) => (
                    <SelectItem key={x}>{t(`templates.itemLevel.${x}`)}</SelectItem>
                  ))}
                </Select>
                <Select
                  isRequired
                  label={t("templates.fieldDataType")}
                  selectedKeys={[itemForm.dataType]}
                  onSelectionChange={(keys) =>
                    setItemForm({ ...itemForm, dataType: Array.from(keys as Set<string>)[0] ?? "DIRECT" })
                  }
                >
                  {["GROUP", "DIRECT", "FORMULA"].map((x) => (
                    <SelectItem key={x}>{t(`templates.dataType.${x}`)}</SelectItem>
                  ))}
                </Select>
                <Select
                  isRequired
                  label={t("templates.fieldFormulaType")}
                  selectedKeys={[itemForm.formulaType]}
                  onSelectionChange={(keys) =>
                    setItemForm({ ...itemForm, formulaType: Array.from(keys as Set<string>)[0] ?? "DIRECT" })
                  }
                >
                  {["DIRECT", "FORMULA", "CUSTOM", "CALCULATED"].map((x) => (
                    <SelectItem key={x}>{t(`templates.formulaType.${x}`)}</SelectItem>
                  ))}
                </Select>
              </div>
              <Textarea
                label={t("templates.fieldFormula")}
                placeholder={t("templates.fieldFormulaPlaceholder")}
                value={itemForm.calculationRule}
                onValueChange={(v) => setItemForm({ ...itemForm, calculationRule: v })}
              />
              <div className="flex flex-wrap gap-6">
                <Switch
                  isSelected={itemForm.status === "1"}
                  onValueChange={(on) => setItemForm({ ...itemForm, status: on ? "1" : "0" })}
                >
                  {itemForm.status === "1" ? t("templates.statusEnabled") : t("templates.statusDisabled")}
                </Switch>
                <Switch isSelected={itemForm.isLeaf} onValueChange={(on) => setItemForm({ ...itemForm, isLeaf: on })}>
                  {t("templates.switchLeaf")}
                </Switch>
                <Switch
                  isSelected={itemForm.isShowZero}
                  onValueChange={(on) => setItemForm({ ...itemForm, isShowZero: on })}
                >
                  {t("templates.switchShowZero")}
                </Switch>
              </div>
            </ModalBody>
          ) : null}
          <DialogFooter
            cancelLabel={t("templates.modalCancel")}
            confirmLabel={t("templates.modalSave")}
            onCancel={() => setItemForm(undefined)}
            onConfirm={() => void saveItem()}
          />
        </ModalContent>
      </Modal>
    </div>
  );
}

// ---- Choosing a report -----------------------------------------------------

type ReportNs = "reportItems" | "reportGenerate";

/**
 * The templates (loaded once, the first one chosen and handed to `onFirst`
 * with the latest month), the period, the comparison period and the unit.
 */
function useReportChoice(ns: ReportNs, onFirst?: (code: string, period: string) => void) {
  const { t } = useTranslation("ledger");
  const months = useMemo(() => monthOptions(), []);
  const [templates, setTemplates] = useState<Rec[]>([]);
  const [loadingTemplates, setLoadingTemplates] = useState(true);
  const [code, setCode] = useState<string | undefined>();
  const [period, setPeriod] = useState<string | undefined>(months[0].value);
  const [compare, setCompare] = useState<string | undefined>();
  const [unit, setUnit] = useState("1");
  const failText = t(`${ns}.loadTemplatesFailed`);

  useEffect(() => {
    booksApi.templates().then(
      (res) => {
        const list = res?.rows ?? [];
        setTemplates(list);
        setLoadingTemplates(false);
        if (list[0]) {
          const first = str(list[0].templateCode);
          setCode(first);
          onFirst?.(first, months[0].value);
        }
      },
      (err: unknown) => {
        toast.error(failureText(err, failText));
        setTemplates([]);
        setLoadingTemplates(false);
      },
    );
  }, [months, onFirst, failText]);

  return { months, templates, loadingTemplates, code, setCode, period, setPeriod, compare, setCompare, unit, setUnit };
}

/** Period, comparison period and unit of a report. */
function ReportPeriodFields({ ns, choice }: { ns: ReportNs; choice: ReturnType<typeof useReportChoice> }) {
  const { t } = useTranslation("ledger");
  return (
    <>
      <MonthSelect label={t(`${ns}.fieldPeriod`)} value={choice.period} onChange={choice.setPeriod} />
      <MonthSelect
        label={t(`${ns}.fieldComparePeriod`)}
        value={choice.compare}
        onChange={choice.setCompare}
        allowNone
      />
      <UnitSelect ns={ns} value={choice.unit} onChange={choice.setUnit} />
    </>
  );
}

// ---- Report viewer ---------------------------------------------------------

export function ReportViewerPage() {
  const { t } = useTranslation("ledger");
  const [lines, setLines] = useState<Rec[]>([]);
  const [querying, setQuerying] = useState(false);
  const [shownUnit, setShownUnit] = useState("1");

  const query = useCallback(
    async (templateCode: string | undefined, p: string | undefined, c: string | undefined, u: string) => {
      if (!templateCode || !p) return;
      setQuerying(true);
      try {
        const body: Rec = { period: p, templateCode, amountUnit: u };
        if (c) body.comparePeriod = c;
        const res = await booksApi.generate(body);
        setLines(byLineNumber(res?.items ?? []));
        setShownUnit(u);
      } catch (err) {
        toast.error(failureText(err, t("reportItems.loadReportFailed")));
        setLines([]);
      } finally {
        setQuerying(false);
      }
    },
    [t],
  );
  const showFirst = useCallback((first: string, p: string) => void query(first, p, undefined, "1"), [query]);
  const choice = useReportChoice("reportItems", showFirst);
  const { templates, loadingTemplates, code, setCode, period, compare, unit } = choice;

  return (
    <div className="p-4">
      <PrintStyle />
      <div data-print-hide>
        <PageHeader title={t("reportItems.title")} description={t("reportItems.description")} />
      </div>
      {loadingTemplates ? (
        <Spinner size="sm" label={t("common.loading")} />
      ) : templates.length === 0 ? (
        <p className="text-sm text-default-500">{t("reportItems.emptyTemplates")}</p>
      ) : (
        <div data-print-hide>
          <Tabs
            aria-label={t("reportItems.tabsAriaLabel")}
            selectedKey={code}
            onSelectionChange={(key) => {
              const k = String(key);
              setCode(k);
              void query(k, period, compare, unit);
            }}
          >
            {templates.map((x) => (
              <Tab key={str(x.templateCode)} title={str(x.templateName)} />
            ))}
          </Tabs>
        </div>
      )}
      <div className="my-3 flex flex-wrap items-end gap-2" data-print-hide>
        <ReportPeriodFields ns="reportItems" choice={choice} />
        <Button color="primary" onPress={() => void query(code, period, compare, unit)}>
          {t("reportItems.query")}
        </Button>
        <Button variant="flat" onPress={() => window.print()}>
          {t("reportItems.print")}
        </Button>
      </div>
      <div data-print-report>
        <ReportTable lines={lines} unit={shownUnit} ns="reportItems" loading={querying} />
      </div>
    </div>
  );
}

// ---- Report generation -----------------------------------------------------

export function ReportGeneratePage() {
  const { t } = useTranslation("ledger");
  const choice = useReportChoice("reportGenerate");
  const { months, templates, loadingTemplates, code, setCode, period, compare, unit } = choice;
  const [generating, setGenerating] = useState(false);
  const [report, setReport] = useState<{ lines: Rec[]; unit: string; period: string; title: string } | undefined>();

  const validate = async () => {
    if (!code) return toast.error(t("reportGenerate.validateSelectTemplateFirst"));
    try {
      await booksApi.validate(code, period);
      toast.success(t("reportGenerate.validatePass"));
    } catch (err) {
      toast.error(failureText(err, t("reportGenerate.validateFailed")));
    }
  };

  const generate = async () => {
    if (!code) return toast.error(t("reportGenerate.generateSelectTemplateFirst"));
    if (!period) return toast.error(t("reportGenerate.generateSelectPeriodFirst"));
    setGenerating(true);
    try {
      const body: Rec = {
        templateCode: code,
        period,
        amountUnit: unit,
        includeComparison: compare !== undefined,
        includeChartData: true,
      };
      if (compare) body.comparePeriod = compare;
      const res = await booksApi.generate(body);
      const tpl = templates.find((x) => str(x.templateCode) === code);
      setReport({
        lines: byLineNumber(res?.items ?? []),
        unit,
        period: months.find((m) => m.value === period)?.label ?? period,
        title: tpl ? str(tpl.templateName) : t("reportGenerate.defaultReportTitle"),
      });
      toast.success(t("reportGenerate.generateSuccess"));
    } catch (err) {
      toast.error(failureText(err, t("reportGenerate.generateFailed")));
      setReport(undefined);
    } finally {
      setGenerating(false);
    }
  };

  let body: ReactNode;
  if (generating) {
    body = (
      <Card>
        <CardBody className="items-center py-10">
          <Spinner label={t("reportGenerate.generatingLabel")} />
        </CardBody>
      </Card>
    );
  } else if (report) {
    body = (
      <Card data-print-report data-testid="report-card">
        <CardBody>
          <h2 className="text-center text-xl font-bold">{report.title}</h2>
          <p className="mb-3 text-center text-sm text-default-500">
            {t("reportGenerate.reportSubtitle", {
              period: report.period,
              unit: t(`reportGenerate.amountUnit.${report.unit}`),
            })}
          </p>
          <ReportTable lines={report.lines} unit={report.unit} ns="reportGenerate" />
        </CardBody>
      </Card>
    );
  } else {
    body = (
      <Card>
        <CardBody className="py-10 text-center text-default-500">{t("reportGenerate.placeholderHint")}</CardBody>
      </Card>
    );
  }

  return (
    <div className="p-4">
      <PrintStyle />
      <div data-print-hide>
        <PageHeader title={t("reportGenerate.title")} description={t("reportGenerate.description")} />
        <Card className="mb-4">
          <CardBody className="flex flex-row flex-wrap items-end gap-2">
            <Select
              size="sm"
              className="w-56"
              label={t("reportGenerate.fieldTemplate")}
              isLoading={loadingTemplates}
              selectedKeys={code ? [code] : []}
              onSelectionChange={(keys) => setCode(Array.from(keys as Set<string>)[0] || undefined)}
            >
              {templates.map((x) => (
                <SelectItem key={str(x.templateCode)}>{str(x.templateName)}</SelectItem>
              ))}
            </Select>
            <ReportPeriodFields ns="reportGenerate" choice={choice} />
            <Button color="success" onPress={() => void validate()}>
              {t("reportGenerate.validate")}
            </Button>
            <Button color="primary" isLoading={generating} onPress={() => void generate()}>
              {t("reportGenerate.generate")}
            </Button>
            {report ? (
              <Button variant="flat" onPress={() => window.print()}>
                {t("reportGenerate.print")}
              </Button>
            ) : null}
          </CardBody>
        </Card>
      </div>
      {body}
    </div>
  );
}
