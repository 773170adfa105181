import type { ComponentType } from "react";
import { PendingPage } from "../../core/ui/PendingPage";
import { AccountPage } from "./AccountPage";
import { ExpensePage } from "./ExpensePage";
import { JournalPage } from "./JournalPage";
import { PaymentOrdersPage } from "./PaymentOrdersPage";
import { PaymentRequestPage } from "./PaymentRequestPage";
import { PaymentPoolPage } from "./PaymentPoolPage";
import { ReceiptPage } from "./ReceiptPage";

/** Pages of this module by route path; a page not built yet shows its header and a notice. */
export const pages: Record<string, ComponentType> = {
  "/funds/journal": JournalPage,
  "/funds/payment": PaymentOrdersPage,
  "/funds/account": AccountPage,
  "/funds/payment-request": PaymentRequestPage,
  "/funds/payment-pool": PaymentPoolPage,
  "/funds/receipt": ReceiptPage,
  "/funds/receivable-report": () => <PendingPage titleKey="items.fundsReceivable" />,
  "/funds/payment-platform": () => <PendingPage titleKey="items.fundsPaymentPlatform" />,
  "/profit/expense": ExpensePage,
};
