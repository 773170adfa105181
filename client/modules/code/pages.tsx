import type { ComponentType } from "react";
import { PendingPage } from "../../core/ui/PendingPage";

/** Pages of this module by route path; a page not built yet shows its header and a notice. */
export const pages: Record<string, ComponentType> = {
  "/code/rule": () => <PendingPage titleKey="items.codeRule" />,
  "/code/rule-param": () => <PendingPage titleKey="items.codeRuleParam" />,
  "/code/rule-category": () => <PendingPage titleKey="items.codeRuleCategory" />,
  "/code/rule-version": () => <PendingPage titleKey="items.codeRuleVersion" />,
  "/code/rule-relation": () => <PendingPage titleKey="items.codeRuleRelation" />,
  "/code/rule-audit": () => <PendingPage titleKey="items.codeRuleAudit" />,
  "/code/category": () => <PendingPage titleKey="items.codeCategory" />,
  "/code/cache": () => <PendingPage titleKey="items.codeCache" />,
  "/code/log": () => <PendingPage titleKey="items.codeLog" />,
  "/code/generate": () => <PendingPage titleKey="items.codeGenerate" />,
};
