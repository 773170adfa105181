import type { ComponentType } from "react";
import { PendingPage } from "../../../core/ui/PendingPage";

/** The accounting settings pages (chart of subjects, periods, auxiliary accounting) by route path. */
export const pages: Record<string, ComponentType> = {
  "/accounting/subjects": () => <PendingPage titleKey="items.subjects" />,
  "/accounting/periods": () => <PendingPage titleKey="items.periods" />,
  "/accounting/auxiliary/types": () => <PendingPage titleKey="items.auxiliaryTypes" />,
  "/accounting/auxiliary/items": () => <PendingPage titleKey="items.auxiliaryItems" />,
};
