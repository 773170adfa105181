import type { ComponentType } from "react";
import { AuxiliaryItemsPage, AuxiliaryTypesPage } from "./AuxiliaryPages";
import { PeriodsPage } from "./PeriodsPage";
import { SubjectsPage } from "./SubjectsPage";

/** The accounting settings pages (chart of subjects, periods, auxiliary accounting) by route path. */
export const pages: Record<string, ComponentType> = {
  "/accounting/subjects": SubjectsPage,
  "/accounting/periods": PeriodsPage,
  "/accounting/auxiliary/types": AuxiliaryTypesPage,
  "/accounting/auxiliary/items": AuxiliaryItemsPage,
};
