import type { ComponentType } from "react";
import { PendingPage } from "../../core/ui/PendingPage";

/** Pages of this module by route path; a page not built yet shows its header and a notice. */
export const pages: Record<string, ComponentType> = {
  "/settlement/center": () => <PendingPage titleKey="items.settlementCenter" />,
  "/settlement/ship-settlement": () => <PendingPage titleKey="items.settlementShip" />,
  "/settlement/deferred-transactions": () => <PendingPage titleKey="items.settlementDeferred" />,
  "/settlement/summary-report": () => <PendingPage titleKey="items.settlementSummary" />,
  "/settlement/ad-invoice": () => <PendingPage titleKey="items.settlementAdInvoice" />,
  "/settlement/tax-report": () => <PendingPage titleKey="items.settlementTax" />,
  "/settlement/channel-orders": () => <PendingPage titleKey="items.settlementChannelOrders" />,
  "/cost/batch-cost": () => <PendingPage titleKey="items.costBatchCost" />,
  "/cost/opening-adjustment": () => <PendingPage titleKey="items.costOpeningAdjustment" />,
  "/cost/diagnosis": () => <PendingPage titleKey="items.costDiagnosis" />,
  "/recon/alibaba": () => <PendingPage titleKey="items.reconAlibaba" />,
  "/recon/exchange-rate": () => <PendingPage titleKey="items.reconExchangeRate" />,
};
