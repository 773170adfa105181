import type { ComponentType } from "react";
import { PendingPage } from "../../core/ui/PendingPage";
import { ExchangeRatePage } from "./ExchangeRatePage";

/** Pages of this module by route path; a page not built yet shows its header and a notice. */
export const pages: Record<string, ComponentType> = {
  "/recon/alibaba": () => <PendingPage titleKey="items.reconAlibaba" />,
  "/recon/exchange-rate": ExchangeRatePage,
};
