import type { ComponentType } from "react";
import { pages as bookPages } from "./books/pages";
import { pages as settingsPages } from "./settings/pages";
import { pages as voucherPages } from "./vouchers/pages";

/**
 * Pages of this module by route path: the voucher pages are in ./vouchers; the settings pages (subjects,
 * periods, auxiliary accounting) are in ./settings, the books and reports in
 * ./books.
 */
export const pages: Record<string, ComponentType> = {
  ...voucherPages,
  ...settingsPages,
  ...bookPages,
};
