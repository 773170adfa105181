/**
 * The navigation table, which is also the route table: eleven groups of
 * items, each item a path with a label key of the namespace `nav` and an icon.
 */
import type { IconName } from "../ui/icons";

export interface NavItem {
  path: string;
  labelKey: string;
  icon: IconName;
}

export interface NavGroup {
  id: string;
  labelKey: string;
  icon: IconName;
  items: NavItem[];
}

const item = (path: string, key: string, icon: IconName): NavItem => ({ path, labelKey: `items.${key}`, icon });
const group = (id: string, icon: IconName, items: NavItem[]): NavGroup => ({
  id,
  labelKey: `groups.${id}`,
  icon,
  items,
});

export const NAV_GROUPS: readonly NavGroup[] = [
  group("dashboard", "dashboardTiles", [
    item("/", "dashboard", "dashboardTiles"),
    item("/dashboard", "financeDashboard", "gauge"),
  ]),
  group("funds", "wallet", [
    item("/funds/journal", "fundsJournal", "bookText"),
    item("/funds/payment", "fundsPayment", "banknote"),
    item("/funds/account", "fundsAccount", "bank"),
    item("/funds/payment-request", "fundsPaymentRequest", "clipboardCheck"),
    item("/funds/payment-pool", "fundsPaymentPool", "grid"),
    item("/funds/receipt", "fundsReceipt", "handCoins"),
    item("/funds/receivable-report", "fundsReceivable", "chartFile"),
    item("/funds/payment-platform", "fundsPaymentPlatform", "office"),
  ]),
  group("profit", "trendingUp", [
    item("/profit/report", "profitReport", "columnChart"),
    item("/profit/performance", "profitPerformance", "lineChart"),
    item("/profit/monthly", "profitMonthly", "calendarRange"),
    item("/profit/expense", "profitExpense", "calculator"),
    item("/profit/inventory-value", "profitInventoryValue", "boxes"),
    item("/profit/custom-fee-items", "profitCustomFeeItems", "coins"),
    item("/profit/analysis", "profitAnalysis", "pieChart"),
    item("/profit/fee-source-report", "feeSourceReport", "dollarCircle"),
    item("/profit/brand-analysis", "brandAnalysis", "award"),
  ]),
  group("vouchers", "fileText", [
    item("/accounting/vouchers", "voucherList", "receipt"),
    item("/accounting/vouchers/create", "voucherCreate", "filePlus"),
    item("/accounting/entries", "voucherEntries", "listChecks"),
  ]),
  group("ledger", "bookOpen", [
    item("/accounting/ledger/general", "ledgerGeneral", "bookText"),
    item("/accounting/ledger/detail", "ledgerDetail", "fileSearch"),
    item("/accounting/subject-balance", "subjectBalance", "scales"),
    item("/accounting/report/templates", "reportTemplates", "spreadsheet"),
    item("/accounting/report/items", "reportItems", "treeList"),
    item("/accounting/report/generate", "reportGenerate", "play"),
  ]),
  group("settings", "gear", [
    item("/migration", "migration", "spreadsheet"),
    item("/accounting/subjects", "subjects", "folderTree"),
    item("/accounting/periods", "periods", "calendarDays"),
    item("/accounting/auxiliary/types", "auxiliaryTypes", "tags"),
    item("/accounting/auxiliary/items", "auxiliaryItems", "tag"),
  ]),
  group("code", "hash", [
    item("/code/rule", "codeRule", "workflow"),
    item("/code/rule-param", "codeRuleParam", "sliders"),
    item("/code/rule-category", "codeRuleCategory", "folderOpen"),
    item("/code/rule-version", "codeRuleVersion", "branch"),
    item("/code/rule-relation", "codeRuleRelation", "layers"),
    item("/code/rule-audit", "codeRuleAudit", "shieldCheck"),
    item("/code/category", "codeCategory", "folderTree"),
    item("/code/cache", "codeCache", "database"),
    item("/code/log", "codeLog", "historyClock"),
    item("/code/generate", "codeGenerate", "sparkles"),
  ]),
  group("recon", "scales", [
    item("/recon/alibaba", "reconAlibaba", "creditCard"),
    item("/recon/exchange-rate", "reconExchangeRate", "circularArrows"),
  ]),
  group("settlement", "receiptText", [
    item("/settlement/center", "settlementCenter", "table"),
    item("/settlement/ship-settlement", "settlementShip", "ship"),
    item("/settlement/deferred-transactions", "settlementDeferred", "hourglass"),
    item("/settlement/summary-report", "settlementSummary", "columnChart"),
    item("/settlement/ad-invoice", "settlementAdInvoice", "receipt"),
    item("/settlement/tax-report", "settlementTax", "percent"),
    item("/settlement/channel-orders", "settlementChannelOrders", "cart"),
  ]),
  group("cost", "parcelSearch", [
    item("/cost/batch-cost", "costBatchCost", "boxes"),
    item("/cost/opening-adjustment", "costOpeningAdjustment", "calculator"),
    item("/cost/diagnosis", "costDiagnosis", "scanSearch"),
  ]),
  group("report", "files", [
    item("/report/custom-metrics", "customMetrics", "sigma"),
    item("/report/custom-reports", "customReports", "files"),
  ]),
];

export const HOME_PATH = "/";
export const PERSONAL_SETTINGS_PATH = "/personal-settings";
export const BUSINESS_PATH = "/business";
