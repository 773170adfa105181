import type { ComponentType } from "react";
import { PendingPage } from "../../core/ui/PendingPage";
import { pages as bookPages } from "./books/pages";
import { pages as settingsPages } from "./settings/pages";

/**
 * Pages of this module by route path; a page not built yet shows its header
 * and a notice. The voucher pages are here; the settings pages (subjects,
 * periods, auxiliary accounting) are in ./settings, the books and reports in
 * ./books.
 */
export const pages: Record<string, ComponentType> = {
  "/accounting/vouchers": () => <PendingPage titleKey="items.voucherList" />,
  "/accounting/vouchers/create": () => <PendingPage titleKey="items.voucherCreate" />,
  "/accounting/entries": () => <PendingPage titleKey="items.voucherEntries" />,
  ...settingsPages,
  ...bookPages,
};
