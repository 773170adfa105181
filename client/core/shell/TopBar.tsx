import type { ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { ThemeSwitch } from "../theme/ThemeSwitch";
import { breadcrumbs, type ExtraTitles } from "./matching";
import { useTabs } from "./TabsContext";

/** The 56-pixel top bar: product name, breadcrumb, and at the right the update badge, the bell and the theme switch. */
export function TopBar({
  activePath,
  extraTitles,
  right,
}: {
  activePath: string | undefined;
  extraTitles: ExtraTitles;
  right: ReactNode;
}) {
  const { t } = useTranslation("nav");
  const tabs = useTabs();
  const crumbs = activePath === undefined ? [] : breadcrumbs(activePath, (k) => t(k), extraTitles);
  return (
    <header className="flex h-14 shrink-0 items-center gap-4 border-b border-divider bg-content1 px-4 print:hidden">
      <div className="flex items-center gap-2">
        <span className="h-5 w-1 rounded-full bg-product-identity" aria-hidden="true" />
        <span className="text-base font-semibold text-foreground">Korvex Finance</span>
      </div>
      <ol className="flex min-w-0 flex-1 items-center gap-1.5 text-sm" aria-label={t("breadcrumbLabel")}>
        {crumbs.map((c, i) => {
          const last = i === crumbs.length - 1;
          return (
            <li key={i} className="flex min-w-0 items-center gap-1.5">
              {i > 0 ? <span className="text-default-400">/</span> : null}
              {last || !c.to ? (
                <span
                  aria-current={last ? "page" : undefined}
                  className={last ? "truncate text-foreground" : "truncate text-default-500"}
                >
                  {c.label}
                </span>
              ) : (
                <button
                  type="button"
                  className="truncate text-default-500 hover:text-foreground"
                  onClick={() => tabs.openTab(c.to!)}
                >
                  {c.label}
                </button>
              )}
            </li>
          );
        })}
      </ol>
      <div className="flex items-center gap-3">
        {right}
        <ThemeSwitch />
      </div>
    </header>
  );
}
