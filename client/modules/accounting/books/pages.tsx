import type { ComponentType } from "react";
import { DetailLedgerPage, GeneralLedgerPage, SubjectBalancePage } from "./LedgerPages";
import { ReportGeneratePage, ReportTemplatesPage, ReportViewerPage } from "./ReportPages";

/** The books and financial report pages by route path. */
export const pages: Record<string, ComponentType> = {
  "/accounting/ledger/general": GeneralLedgerPage,
  "/accounting/ledger/detail": DetailLedgerPage,
  "/accounting/subject-balance": SubjectBalancePage,
  "/accounting/report/templates": ReportTemplatesPage,
  "/accounting/report/items": ReportViewerPage,
  "/accounting/report/generate": ReportGeneratePage,
};
