/** The template and item dialogs of the report templates page without React: defaults, filling from a record, checks. */

type Rec = Record<string, unknown>;

export const str = (v: unknown): string => (v === undefined || v === null ? "" : String(v));

export const TEMPLATE_TYPES = ["BALANCE_SHEET", "INCOME_STATEMENT", "CASH_FLOW", "EQUITY_CHANGE"] as const;

/** The text key number of each template type (`templates.templateType.<n>`). */
export const TEMPLATE_TYPE_KEY: Readonly<Record<string, string>> = {
  BALANCE_SHEET: "1",
  INCOME_STATEMENT: "2",
  CASH_FLOW: "3",
  EQUITY_CHANGE: "4",
};

export const ITEM_LEVELS = ["1", "2", "3", "4"] as const;
export const DATA_TYPES = ["GROUP", "DIRECT", "FORMULA"] as const;
export const FORMULA_TYPES = ["DIRECT", "FORMULA", "CUSTOM", "CALCULATED"] as const;
export const AMOUNT_UNITS = ["1", "1000", "10000"] as const;

export interface TemplateForm {
  templateId?: unknown;
  templateName: string;
  templateCode: string;
  templateType: string;
  description: string;
  status: number;
}

export const newTemplateForm = (): TemplateForm => ({
  templateName: "",
  templateCode: "",
  templateType: "",
  description: "",
  status: 1,
});

/** The dialog filled from a listed template: a missing type or description empty, a missing status 1. */
export function templateFormOf(x: Rec): TemplateForm {
  return {
    templateId: x.templateId,
    templateName: str(x.templateName),
    templateCode: str(x.templateCode),
    templateType: str(x.templateType),
    description: str(x.description),
    status: x.status === undefined || x.status === null ? 1 : Number(x.status),
  };
}

/** The first failed check of a template, as a text key. */
export function templateProblem(f: TemplateForm): string | undefined {
  if (f.templateName.trim() === "") return "templates.validateNeedTemplateName";
  if (f.templateCode.trim() === "") return "templates.validateNeedTemplateCode";
  if (f.templateType === "") return "templates.validateNeedTemplateType";
  return undefined;
}

/** The record sent: as typed (not trimmed), without an id for a new template. */
export function templateBody(f: TemplateForm): Rec {
  const body: Rec = { ...f };
  if (f.templateId === undefined) delete body.templateId;
  return body;
}

export interface ItemForm {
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

/** A new item of template `templateId`. */
export const newItemForm = (templateId: unknown): ItemForm => ({
  templateId,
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

const flag = (v: unknown) => v === true || v === 1 || v === "1";

/** The dialog filled from an item's detail; missing values take the new item's defaults. */
export function itemFormOf(d: Rec, itemId: unknown, templateId: unknown): ItemForm {
  return {
    itemId: d.itemId ?? itemId,
    templateId: templateId ?? d.templateId,
    itemCode: str(d.itemCode),
    itemName: str(d.itemName),
    parentCode: str(d.parentCode),
    itemLevel: str(d.itemLevel) || "1",
    dataType: str(d.dataType) || "DIRECT",
    formulaType: str(d.formulaType) || "DIRECT",
    calculationRule: str(d.calculationRule),
    status: str(d.status) || "1",
    isLeaf: flag(d.isLeaf),
    isShowZero: d.isShowZero === undefined || d.isShowZero === null ? true : flag(d.isShowZero),
  };
}

/** The first failed check of an item, as a text key. */
export function itemProblem(f: ItemForm): string | undefined {
  if (f.itemCode.trim() === "") return "templates.validateNeedItemCode";
  if (f.itemName.trim() === "") return "templates.validateNeedItemName";
  return undefined;
}
