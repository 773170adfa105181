import type { ComponentType } from "react";
import { ENTITIES } from "./definitions";
import { EntityPage } from "./EntityPage";
import { GeneratePage } from "./GeneratePage";

/** Pages of this module by route path: the nine administration tables and code generation. */
export const pages: Record<string, ComponentType> = {
  ...Object.fromEntries(
    ENTITIES.map((def) => {
      const Page = () => <EntityPage def={def} />;
      Page.displayName = `CodeEntityPage(${def.group})`;
      return [def.route, Page];
    }),
  ),
  "/code/generate": GeneratePage,
};
