import type { ComponentType } from "react";
import { PendingPage } from "../../core/ui/PendingPage";

/** Pages of this module by route path; a page not built yet shows its header and a notice. */
export const pages: Record<string, ComponentType> = {
  "/migration": () => <PendingPage titleKey="items.migration" />,
};
