import type { ComponentType } from "react";
import { DetailLedgerPage } from "./DetailLedgerPage";
import { GeneralLedgerPage } from "./GeneralLedgerPage";
import { ReportGeneratePage } from "./ReportGeneratePage";
import { ReportTemplatesPage } from "./ReportTemplatesPage";
import { ReportViewerPage } from "./ReportViewerPage";
import { SubjectBalancePage } from "./SubjectBalancePage";

/** The books and financial report pages by route path. */
export const pages: Record<string, ComponentType> = {
  "/accounting/ledger/general": GeneralLedgerPage,
  "/accounting/ledger/detail": DetailLedgerPage,
  "/accounting/subject-balance": SubjectBalancePage,
  "/accounting/report/templates": ReportTemplatesPage,
  "/accounting/report/items": ReportViewerPage,
  "/accounting/report/generate": ReportGeneratePage,
};
