import type { ComponentType } from "react";
import { PendingPage } from "../../core/ui/PendingPage";

/** Pages of this module by route path; a page not built yet shows its header and a notice. */
export const pages: Record<string, ComponentType> = {
  "/": () => <PendingPage titleKey="items.dashboard" />,
  "/dashboard": () => <PendingPage titleKey="items.financeDashboard" />,
  "/profit/report": () => <PendingPage titleKey="items.profitReport" />,
  "/profit/performance": () => <PendingPage titleKey="items.profitPerformance" />,
  "/profit/monthly": () => <PendingPage titleKey="items.profitMonthly" />,
  "/profit/inventory-value": () => <PendingPage titleKey="items.profitInventoryValue" />,
  "/profit/custom-fee-items": () => <PendingPage titleKey="items.profitCustomFeeItems" />,
  "/profit/analysis": () => <PendingPage titleKey="items.profitAnalysis" />,
  "/profit/fee-source-report": () => <PendingPage titleKey="items.feeSourceReport" />,
  "/profit/brand-analysis": () => <PendingPage titleKey="items.brandAnalysis" />,
  "/report/custom-metrics": () => <PendingPage titleKey="items.customMetrics" />,
  "/report/custom-reports": () => <PendingPage titleKey="items.customReports" />,
  "/business": () => <PendingPage titleKey="items.business" />,
};
