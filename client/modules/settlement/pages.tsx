import type { ComponentType } from "react";
import { PendingPage } from "../../core/ui/PendingPage";
import { AdInvoicePage } from "./AdInvoicePage";
import { ChannelOrdersPage } from "./ChannelOrdersPage";
import { DeferredTransactionsPage } from "./DeferredTransactionsPage";
import { SettlementCenterPage } from "./SettlementCenterPage";
import { ShipSettlementPage } from "./ShipSettlementPage";
import { SummaryReportPage } from "./SummaryReportPage";
import { TaxReportPage } from "./TaxReportPage";

/** Pages of this module by route path; a page not built yet shows its header and a notice. */
export const pages: Record<string, ComponentType> = {
  "/settlement/center": SettlementCenterPage,
  "/settlement/ship-settlement": ShipSettlementPage,
  "/settlement/deferred-transactions": DeferredTransactionsPage,
  "/settlement/summary-report": SummaryReportPage,
  "/settlement/ad-invoice": AdInvoicePage,
  "/settlement/tax-report": TaxReportPage,
  "/settlement/channel-orders": ChannelOrdersPage,
  "/cost/batch-cost": () => <PendingPage titleKey="items.costBatchCost" />,
  "/cost/opening-adjustment": () => <PendingPage titleKey="items.costOpeningAdjustment" />,
  "/cost/diagnosis": () => <PendingPage titleKey="items.costDiagnosis" />,
};
