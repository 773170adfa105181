import type { ComponentType } from "react";
import { EntriesPage } from "./EntriesPage";
import { VoucherEditorPage } from "./VoucherEditorPage";
import { VoucherListPage } from "./VoucherListPage";

/** The voucher pages by route path. */
export const pages: Record<string, ComponentType> = {
  "/accounting/vouchers": VoucherListPage,
  "/accounting/vouchers/create": VoucherEditorPage,
  "/accounting/entries": EntriesPage,
};
