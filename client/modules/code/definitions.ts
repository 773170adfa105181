/**
 * The nine administration tables of the coding engine, each described as data:
 * where it lives on the server, what its table shows, what it filters by, what
 * its record dialog edits and what a new record starts with. One generic page
 * (`EntityPage`) renders any of them. Labels are keys of the `code` namespace.
 */

/** The coded values of a select and of a coded cell; their texts are `options.<list>.<value>`. */
export const OPTION_LISTS = {
  ruleType: ["SUBJECT", "VOUCHER", "AUXILIARY", "ASSET", "REPORT"],
  resetFrequency: ["NEVER", "DAILY", "MONTHLY", "YEARLY"],
  yesNo: ["1", "0"],
  status: ["1", "0"],
  paramType: ["STRING", "NUMBER", "DATE", "BOOLEAN"],
  required: ["1", "0"],
  relationType: ["EXTENDS", "REFERENCES", "DEPENDS"],
  operationType: ["CREATE", "UPDATE", "ENABLE", "DISABLE", "DELETE"],
} as const;

export type OptionList = keyof typeof OPTION_LISTS;

/**
 * How a cell shows its value: as it is, in monospace, as the option text
 * (`option`), as a chip of the option text in the primary colour (`chip`), as
 * the status chip, the required chip or the operation chip, or as a date or
 * date and time.
 */
export type CellKind = "text" | "mono" | "option" | "chip" | "status" | "required" | "operation" | "date" | "dateTime";

export interface ColumnDef {
  key: string;
  /** A key of the `code` namespace. */
  label: string;
  cell?: CellKind;
  options?: OptionList;
  align?: "start" | "center";
  width?: number;
}

export interface FilterDef {
  key: string;
  label: string;
  /** A select of this list; without it a text field. */
  options?: OptionList;
}

export type FieldKind = "text" | "number" | "select" | "multiline";

export interface FieldDef {
  key: string;
  label: string;
  kind: FieldKind;
  options?: OptionList;
  required?: boolean;
  /** A key of the `code` namespace. */
  placeholder?: string;
}

export interface EntityDef {
  /** The route of the page. */
  route: string;
  /** The page's group of texts in the `code` namespace (title, description, entityName, col). */
  group: string;
  basePath: string;
  exportPrefix: string;
  columns: ColumnDef[];
  filters: FilterDef[];
  fields: FieldDef[];
  /** The values a new record starts with; every other field starts empty. */
  defaults: Record<string, string>;
  /** The extra button of each row: only rule versions have one. */
  rowAction?: "rollback";
}

const ID_WIDTH = 90;

/** The first column of every table. */
const idColumn = (label = "fields.id"): ColumnDef => ({ key: "id", label, width: ID_WIDTH });

/** A column labelled from the page's `col` group. */
const col = (group: string, key: string, more: Omit<ColumnDef, "key" | "label"> = {}): ColumnDef => ({
  key,
  label: `${group}.col.${key}`,
  ...more,
});

const filter = (group: string, key: string, options?: OptionList): FilterDef =>
  options ? { key, label: `${group}.col.${key}`, options } : { key, label: `${group}.col.${key}` };

const field = (
  group: string,
  key: string,
  kind: FieldKind = "text",
  more: Omit<FieldDef, "key" | "label" | "kind"> = {},
) => ({
  key,
  label: `${group}.col.${key}`,
  kind,
  ...more,
});

const req = { required: true } as const;
const select = (options: OptionList, required = false): Omit<FieldDef, "key" | "label" | "kind"> =>
  required ? { options, required } : { options };
const status = (group: string): ColumnDef => col(group, "status", { cell: "status", align: "center" });

const rule: EntityDef = {
  route: "/code/rule",
  group: "rule",
  basePath: "finance/code/rule",
  exportPrefix: "code_rule",
  columns: [
    idColumn(),
    col("rule", "ruleCode"),
    col("rule", "ruleName"),
    col("rule", "ruleType", { cell: "chip", options: "ruleType" }),
    col("rule", "ruleStructure", { cell: "mono" }),
    col("rule", "separator", { align: "center" }),
    col("rule", "prefix"),
    col("rule", "suffix"),
    col("rule", "currentValue", { align: "center" }),
    col("rule", "resetFrequency", { cell: "option", options: "resetFrequency", align: "center" }),
    status("rule"),
    { key: "updatedTime", label: "fields.updatedTime", cell: "dateTime" },
  ],
  filters: [
    filter("rule", "ruleCode"),
    filter("rule", "ruleName"),
    filter("rule", "ruleType", "ruleType"),
    filter("rule", "ruleStructure"),
    filter("rule", "status", "status"),
  ],
  fields: [
    field("rule", "ruleCode", "text", req),
    field("rule", "ruleName", "text", req),
    field("rule", "ruleType", "select", select("ruleType", true)),
    field("rule", "ruleStructure", "text", { required: true, placeholder: "placeholders.ruleStructure" }),
    field("rule", "separator", "text", { placeholder: "placeholders.separator" }),
    field("rule", "prefix"),
    field("rule", "suffix"),
    field("rule", "autoIncrement", "select", select("yesNo")),
    field("rule", "currentValue", "number"),
    field("rule", "minLength", "number"),
    field("rule", "maxLength", "number"),
    field("rule", "resetFrequency", "select", select("resetFrequency")),
    field("rule", "status", "select", select("status")),
    field("rule", "ruleTemplate", "multiline"),
    field("rule", "description", "multiline"),
  ],
  defaults: { status: "1", resetFrequency: "NEVER", autoIncrement: "1", currentValue: "0" },
};

const ruleParam: EntityDef = {
  route: "/code/rule-param",
  group: "ruleParam",
  basePath: "finance/code/rule-param",
  exportPrefix: "code_rule_param",
  columns: [
    idColumn(),
    col("ruleParam", "ruleCode"),
    col("ruleParam", "paramKey"),
    col("ruleParam", "paramValue"),
    col("ruleParam", "paramType", { cell: "option", options: "paramType", align: "center" }),
    col("ruleParam", "required", { cell: "required", align: "center" }),
    col("ruleParam", "paramOrder", { align: "center" }),
    status("ruleParam"),
    col("ruleParam", "updatedTime", { cell: "dateTime" }),
  ],
  filters: [
    filter("ruleParam", "ruleCode"),
    filter("ruleParam", "paramKey"),
    filter("ruleParam", "paramValue"),
    filter("ruleParam", "paramType", "paramType"),
    filter("ruleParam", "status", "status"),
  ],
  fields: [
    field("ruleParam", "ruleCode", "text", req),
    field("ruleParam", "paramKey", "text", req),
    field("ruleParam", "paramValue", "text", req),
    field("ruleParam", "paramType", "select", select("paramType")),
    field("ruleParam", "required", "select", select("required")),
    field("ruleParam", "paramOrder", "number"),
    field("ruleParam", "status", "select", select("status")),
    field("ruleParam", "description", "multiline"),
  ],
  defaults: { paramType: "STRING", required: "0", status: "1" },
};

const ruleCategory: EntityDef = {
  route: "/code/rule-category",
  group: "ruleCategory",
  basePath: "finance/code/rule-category",
  exportPrefix: "code_rule_category",
  columns: [
    idColumn(),
    { key: "ruleCode", label: "fields.ruleCode" },
    { key: "categoryCode", label: "fields.categoryCode" },
    { key: "createdTime", label: "fields.createdTime", cell: "dateTime" },
  ],
  filters: [
    { key: "ruleCode", label: "fields.ruleCode" },
    { key: "categoryCode", label: "fields.categoryCode" },
  ],
  fields: [
    { key: "ruleCode", label: "fields.ruleCode", kind: "text", required: true },
    { key: "categoryCode", label: "fields.categoryCode", kind: "text", required: true },
  ],
  defaults: {},
};

const ruleVersion: EntityDef = {
  route: "/code/rule-version",
  group: "ruleVersion",
  basePath: "finance/code/rule-version",
  exportPrefix: "code_rule_version",
  columns: [
    idColumn("ruleVersion.col.id"),
    col("ruleVersion", "ruleCode"),
    col("ruleVersion", "version", { cell: "mono", align: "center" }),
    col("ruleVersion", "ruleStructure", { cell: "mono" }),
    col("ruleVersion", "separator", { align: "center" }),
    col("ruleVersion", "prefix"),
    col("ruleVersion", "suffix"),
    col("ruleVersion", "changeReason"),
    col("ruleVersion", "createdBy"),
    col("ruleVersion", "createdTime", { cell: "dateTime" }),
  ],
  filters: [
    filter("ruleVersion", "ruleCode"),
    filter("ruleVersion", "version"),
    filter("ruleVersion", "ruleStructure"),
    filter("ruleVersion", "createdBy"),
  ],
  fields: [
    field("ruleVersion", "ruleCode", "text", req),
    field("ruleVersion", "version", "number", req),
    field("ruleVersion", "ruleStructure", "text", { required: true, placeholder: "placeholders.versionStructure" }),
    field("ruleVersion", "separator", "text", { placeholder: "placeholders.versionSeparator" }),
    field("ruleVersion", "prefix"),
    field("ruleVersion", "suffix"),
    field("ruleVersion", "createdBy", "text", req),
    field("ruleVersion", "changeReason", "multiline"),
    field("ruleVersion", "ruleTemplate", "multiline"),
    field("ruleVersion", "description", "multiline"),
  ],
  defaults: {},
  rowAction: "rollback",
};

const ruleRelation: EntityDef = {
  route: "/code/rule-relation",
  group: "ruleRelation",
  basePath: "finance/code/rule-relation",
  exportPrefix: "code_rule_relation",
  columns: [
    idColumn(),
    col("ruleRelation", "parentRuleCode"),
    col("ruleRelation", "childRuleCode"),
    col("ruleRelation", "relationType", { cell: "chip", options: "relationType" }),
    col("ruleRelation", "conditionExpression", { cell: "mono" }),
    col("ruleRelation", "priority", { align: "center" }),
    status("ruleRelation"),
    col("ruleRelation", "updatedTime", { cell: "dateTime" }),
  ],
  filters: [
    filter("ruleRelation", "parentRuleCode"),
    filter("ruleRelation", "childRuleCode"),
    filter("ruleRelation", "relationType", "relationType"),
    filter("ruleRelation", "status", "status"),
  ],
  fields: [
    field("ruleRelation", "parentRuleCode", "text", req),
    field("ruleRelation", "childRuleCode", "text", req),
    field("ruleRelation", "relationType", "select", select("relationType", true)),
    field("ruleRelation", "priority", "number"),
    field("ruleRelation", "status", "select", select("status")),
    field("ruleRelation", "conditionExpression", "multiline"),
  ],
  defaults: { relationType: "EXTENDS", status: "1" },
};

const ruleAudit: EntityDef = {
  route: "/code/rule-audit",
  group: "ruleAudit",
  basePath: "finance/code/rule-audit",
  exportPrefix: "code_rule_audit",
  columns: [
    idColumn(),
    col("ruleAudit", "ruleCode"),
    col("ruleAudit", "operationType", { cell: "operation", options: "operationType" }),
    col("ruleAudit", "operationDetail"),
    col("ruleAudit", "operator"),
    col("ruleAudit", "ipAddress"),
    col("ruleAudit", "operationTime", { cell: "dateTime" }),
  ],
  filters: [
    filter("ruleAudit", "ruleCode"),
    filter("ruleAudit", "operationType", "operationType"),
    filter("ruleAudit", "operationDetail"),
    filter("ruleAudit", "operator"),
    filter("ruleAudit", "ipAddress"),
  ],
  fields: [
    field("ruleAudit", "ruleCode", "text", req),
    field("ruleAudit", "operationType", "select", select("operationType", true)),
    field("ruleAudit", "operator", "text", req),
    field("ruleAudit", "ipAddress"),
    field("ruleAudit", "operationDetail", "multiline"),
    field("ruleAudit", "oldValue", "multiline"),
    field("ruleAudit", "newValue", "multiline"),
  ],
  defaults: { operationType: "UPDATE" },
};

const category: EntityDef = {
  route: "/code/category",
  group: "category",
  basePath: "finance/code/category",
  exportPrefix: "code_category",
  columns: [
    idColumn(),
    col("category", "categoryCode"),
    col("category", "categoryName"),
    col("category", "parentCategoryCode"),
    col("category", "categoryLevel", { align: "center" }),
    col("category", "description"),
    col("category", "sortOrder", { align: "center" }),
    status("category"),
    col("category", "createdTime", { cell: "dateTime" }),
    col("category", "updatedTime", { cell: "dateTime" }),
  ],
  filters: [
    filter("category", "categoryCode"),
    filter("category", "categoryName"),
    filter("category", "parentCategoryCode"),
    filter("category", "categoryLevel"),
    filter("category", "status", "status"),
  ],
  fields: [
    field("category", "categoryCode", "text", req),
    field("category", "categoryName", "text", req),
    field("category", "parentCategoryCode"),
    field("category", "categoryLevel", "number"),
    field("category", "sortOrder", "number"),
    field("category", "status", "select", select("status")),
    field("category", "description", "multiline"),
  ],
  defaults: { status: "1" },
};

const cache: EntityDef = {
  route: "/code/cache",
  group: "cache",
  basePath: "finance/code/cache",
  exportPrefix: "code_cache",
  columns: [
    idColumn(),
    { key: "cacheKey", label: "fields.cacheKey" },
    { key: "cacheValue", label: "fields.cacheValue" },
    { key: "ruleCode", label: "fields.ruleCode" },
    { key: "businessDate", label: "fields.businessDate", cell: "date" },
    { key: "expireTime", label: "fields.expireTime", cell: "date" },
    { key: "createdTime", label: "fields.createdTime", cell: "dateTime" },
  ],
  filters: [
    { key: "cacheKey", label: "fields.cacheKey" },
    { key: "cacheValue", label: "fields.cacheValue" },
    { key: "ruleCode", label: "fields.ruleCode" },
  ],
  fields: [
    { key: "cacheKey", label: "fields.cacheKey", kind: "text", required: true },
    { key: "cacheValue", label: "fields.cacheValue", kind: "text", required: true },
    { key: "ruleCode", label: "fields.ruleCode", kind: "text", required: true },
    { key: "accountSetId", label: "fields.accountSetId", kind: "text", required: true },
    { key: "businessDate", label: "fields.businessDate", kind: "text", placeholder: "placeholders.ymd" },
    { key: "expireTime", label: "fields.expireTime", kind: "text", placeholder: "placeholders.ymd" },
  ],
  defaults: {},
};

const log: EntityDef = {
  route: "/code/log",
  group: "log",
  basePath: "finance/code/log",
  exportPrefix: "code_log",
  columns: [
    idColumn(),
    col("log", "generatedCode", { cell: "mono" }),
    col("log", "ruleCode"),
    col("log", "ruleName"),
    col("log", "businessType"),
    col("log", "businessName"),
    col("log", "parentCode"),
    col("log", "generatedTime", { cell: "dateTime" }),
    col("log", "operator"),
    col("log", "ipAddress"),
  ],
  filters: [
    filter("log", "generatedCode"),
    filter("log", "ruleCode"),
    filter("log", "ruleName"),
    filter("log", "businessName"),
    filter("log", "operator"),
    filter("log", "ipAddress"),
  ],
  fields: [
    field("log", "generatedCode", "text", req),
    field("log", "ruleCode", "text", req),
    field("log", "ruleName"),
    field("log", "businessType", "text", req),
    field("log", "businessName", "text", req),
    { key: "accountSetId", label: "fields.accountSetId", kind: "text", required: true },
    field("log", "parentCode"),
    field("log", "generatedTime", "text", { placeholder: "placeholders.ymd" }),
    field("log", "operator", "text", req),
    field("log", "ipAddress"),
    field("log", "customParams", "multiline"),
    field("log", "userAgent", "multiline"),
  ],
  defaults: {},
};

/** The nine tables in the order of the navigation. */
export const ENTITIES: readonly EntityDef[] = [
  rule,
  ruleParam,
  ruleCategory,
  ruleVersion,
  ruleRelation,
  ruleAudit,
  category,
  cache,
  log,
];
