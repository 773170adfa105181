import type { ComponentType } from "react";
import { PendingPage } from "../../../core/ui/PendingPage";

/** The books and financial report pages by route path. */
export const pages: Record<string, ComponentType> = {
  "/accounting/ledger/general": () => <PendingPage titleKey="items.ledgerGeneral" />,
  "/accounting/ledger/detail": () => <PendingPage titleKey="items.ledgerDetail" />,
  "/accounting/subject-balance": () => <PendingPage titleKey="items.subjectBalance" />,
  "/accounting/report/templates": () => <PendingPage titleKey="items.reportTemplates" />,
  "/accounting/report/items": () => <PendingPage titleKey="items.reportItems" />,
  "/accounting/report/generate": () => <PendingPage titleKey="items.reportGenerate" />,
};
