/** The six picker kinds: where each loads its list and how it labels an item. */
import type { Query } from "../api/financeApi";

export type PickerKind = "account" | "subject" | "period" | "auxiliaryType" | "auxiliaryItem" | "warehouse";

export type PickerItem = Record<string, unknown> & { id: string };

/** A lookup in the namespace `selectors`. */
export type SelectorText = (key: string) => string;

export interface PickerKindInfo {
  path: string;
  query(options: { typeId?: string; warehouseType?: string }): Query | undefined;
  label(item: PickerItem): string;
  description(item: PickerItem, t: SelectorText): string | undefined;
  labelKey: string;
  placeholderKey: string;
}

function text(value: unknown): string {
  return value === null || value === undefined ? "" : String(value);
}

const IDEOGRAPHIC_SPACE = "\u3000";

export const PICKER_KINDS: Record<PickerKind, PickerKindInfo> = {
  account: {
    path: "finance/erp/account/getAccountAll",
    query: () => undefined,
    label: (i) => text(i.name),
    description: (i) => [text(i.accountNo), text(i.bankName)].filter((s) => s !== "").join(" · ") || undefined,
    labelKey: "account.label",
    placeholderKey: "account.placeholder",
  },
  subject: {
    path: "finance/accounting/subjects/list",
    query: () => undefined,
    label: (i) => {
      const level = Number(i.level ?? 1);
      const indent = IDEOGRAPHIC_SPACE.repeat(Math.max(0, (Number.isFinite(level) ? level : 1) - 1));
      const code = text(i.subjectCode);
      return `${indent}${code ? `${code} ` : ""}${text(i.name)}`;
    },
    description: (i) => text(i.subjectCode) || undefined,
    labelKey: "subject.label",
    placeholderKey: "subject.placeholder",
  },
  period: {
    path: "finance/accounting/periods/list",
    query: () => undefined,
    label: (i) => text(i.name),
    description: (i, t) => {
      const status = text(i.status);
      if (status === "") return undefined;
      return status === "closed" ? t("period.statusClosed") : t("period.statusOpen");
    },
    labelKey: "period.label",
    placeholderKey: "period.placeholder",
  },
  auxiliaryType: {
    path: "finance/accounting/auxiliary-types/list",
    query: () => undefined,
    label: (i) => text(i.name),
    description: (i) => text(i.typeCode) || undefined,
    labelKey: "auxiliaryType.label",
    placeholderKey: "auxiliaryType.placeholder",
  },
  auxiliaryItem: {
    path: "finance/accounting/auxiliary-items/list",
    query: ({ typeId }) => (typeId ? { typeId } : undefined),
    label: (i) => text(i.name),
    description: (i) => text(i.itemCode) || undefined,
    labelKey: "auxiliaryItem.label",
    placeholderKey: "auxiliaryItem.placeholder",
  },
  warehouse: {
    path: "supply/warehouse/getlist",
    query: ({ warehouseType }) => ({ warehouseType: warehouseType || "self" }),
    label: (i) => text(i.name),
    description: (i) => text(i.code) || undefined,
    labelKey: "warehouse.label",
    placeholderKey: "warehouse.placeholder",
  },
};

/** Items with a text `id`; entries without an id are left out. */
export function pickerItems(list: unknown[]): PickerItem[] {
  const items: PickerItem[] = [];
  for (const entry of list) {
    if (!entry || typeof entry !== "object") continue;
    const id = (entry as { id?: unknown }).id;
    if (id === null || id === undefined || id === "") continue;
    items.push({ ...(entry as Record<string, unknown>), id: String(id) });
  }
  return items;
}
