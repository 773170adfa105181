import type { ComponentType } from "react";
import { PendingPage } from "../../core/ui/PendingPage";

/** Pages of this module by route path; a page not built yet shows its header and a notice. */
export const pages: Record<string, ComponentType> = {
  "/accounting/vouchers": () => <PendingPage titleKey="items.voucherList" />,
  "/accounting/vouchers/create": () => <PendingPage titleKey="items.voucherCreate" />,
  "/accounting/entries": () => <PendingPage titleKey="items.voucherEntries" />,
  "/accounting/ledger/general": () => <PendingPage titleKey="items.ledgerGeneral" />,
  "/accounting/ledger/detail": () => <PendingPage titleKey="items.ledgerDetail" />,
  "/accounting/subject-balance": () => <PendingPage titleKey="items.subjectBalance" />,
  "/accounting/report/templates": () => <PendingPage titleKey="items.reportTemplates" />,
  "/accounting/report/items": () => <PendingPage titleKey="items.reportItems" />,
  "/accounting/report/generate": () => <PendingPage titleKey="items.reportGenerate" />,
  "/accounting/subjects": () => <PendingPage titleKey="items.subjects" />,
  "/accounting/periods": () => <PendingPage titleKey="items.periods" />,
  "/accounting/auxiliary/types": () => <PendingPage titleKey="items.auxiliaryTypes" />,
  "/accounting/auxiliary/items": () => <PendingPage titleKey="items.auxiliaryItems" />,
};
