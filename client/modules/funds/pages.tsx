import type { ComponentType } from "react";
import { PendingPage } from "../../core/ui/PendingPage";

/** Pages of this module by route path; a page not built yet shows its header and a notice. */
export const pages: Record<string, ComponentType> = {
  "/funds/journal": () => <PendingPage titleKey="items.fundsJournal" />,
  "/funds/payment": () => <PendingPage titleKey="items.fundsPayment" />,
  "/funds/account": () => <PendingPage titleKey="items.fundsAccount" />,
  "/funds/payment-request": () => <PendingPage titleKey="items.fundsPaymentRequest" />,
  "/funds/payment-pool": () => <PendingPage titleKey="items.fundsPaymentPool" />,
  "/funds/receipt": () => <PendingPage titleKey="items.fundsReceipt" />,
  "/funds/receivable-report": () => <PendingPage titleKey="items.fundsReceivable" />,
  "/funds/payment-platform": () => <PendingPage titleKey="items.fundsPaymentPlatform" />,
  "/profit/expense": () => <PendingPage titleKey="items.profitExpense" />,
};
