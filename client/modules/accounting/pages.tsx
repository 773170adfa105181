import type { ComponentType } from "react";
import { PendingPage } from "../../core/ui/PendingPage";
import { pages as bookPages } from "./books/pages";

/** Pages of this module by route path; a page not built yet shows its header and a notice. */
export const pages: Record<string, ComponentType> = {
  "/accounting/vouchers": () => <PendingPage titleKey="items.voucherList" />,
  "/accounting/vouchers/create": () => <PendingPage titleKey="items.voucherCreate" />,
  "/accounting/entries": () => <PendingPage titleKey="items.voucherEntries" />,
  "/accounting/subjects": () => <PendingPage titleKey="items.subjects" />,
  "/accounting/periods": () => <PendingPage titleKey="items.periods" />,
  "/accounting/auxiliary/types": () => <PendingPage titleKey="items.auxiliaryTypes" />,
  "/accounting/auxiliary/items": () => <PendingPage titleKey="items.auxiliaryItems" />,
  ...bookPages,
};
