/**
 * The route table of a tab: every navigation path, the personal settings
 * and business pages, and a redirect to "/" for anything else. Module pages
 * load lazily, one chunk per module.
 */
import { lazy, type ComponentType, type LazyExoticComponent } from "react";
import { Navigate, Route, Routes } from "react-router-dom";
import { BUSINESS_PATH, NAV_GROUPS, PERSONAL_SETTINGS_PATH } from "./navigation";

type ModulePages = { pages: Record<string, ComponentType> };

const MODULES: Record<string, () => Promise<ModulePages>> = {
  funds: () => import("../../modules/funds/pages"),
  profit: () => import("../../modules/profit/pages"),
  accounting: () => import("../../modules/accounting/pages"),
  settlement: () => import("../../modules/settlement/pages"),
  code: () => import("../../modules/code/pages"),
  migration: () => import("../../modules/migration/pages"),
};

/** Which module holds the page of a path. */
export function moduleOf(path: string): keyof typeof MODULES {
  if (path === "/profit/expense" || path.startsWith("/funds/")) return "funds";
  if (path.startsWith("/accounting/")) return "accounting";
  if (/^\/(settlement|cost|recon)\//.test(path)) return "settlement";
  if (path.startsWith("/code/")) return "code";
  if (path === "/migration") return "migration";
  return "profit";
}

function modulePage(path: string): LazyExoticComponent<ComponentType> {
  return lazy(() =>
    MODULES[moduleOf(path)]().then((m) => {
      const page = m.pages[path];
      if (!page) throw new Error(`no page for ${path}`);
      return { default: page };
    }),
  );
}

const PersonalSettingsPage = lazy(() =>
  import("../profile/PersonalSettingsPage").then((m) => ({ default: m.PersonalSettingsPage })),
);

const ROUTES: Array<[string, LazyExoticComponent<ComponentType>]> = [
  ...NAV_GROUPS.flatMap((g) =>
    g.items.map((i): [string, LazyExoticComponent<ComponentType>] => [i.path, modulePage(i.path)]),
  ),
  [BUSINESS_PATH, modulePage(BUSINESS_PATH)],
  [PERSONAL_SETTINGS_PATH, PersonalSettingsPage],
];

export function TabRoutes() {
  return (
    <Routes>
      {ROUTES.map(([path, Page]) => (
        <Route key={path} path={path} element={<Page />} />
      ))}
      <Route path="*" element={<Navigate to="/" replace />} />
    </Routes>
  );
}
