import { useCallback, useEffect, useRef, useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { Icon } from "../ui/icons";
import { ProductLogo } from "../ui/ProductLogo";
import { matchLocation, splitPath } from "./matching";
import { menuPlacement, type MenuPlacement } from "./menuPosition";
import { NAV_GROUPS, type NavGroup } from "./navigation";
import { useTabs } from "./TabsContext";

const OPEN_DELAY_MS = 60;
const CLOSE_DELAY_MS = 220;

interface OpenMenu {
  group: NavGroup;
  placement: MenuPlacement;
}

/** The 72-pixel navigation rail: logo, one button per group with a hover menu, avatar at the bottom. */
export function Rail({ activePath, avatar }: { activePath: string | undefined; avatar: ReactNode }) {
  const { t } = useTranslation("nav");
  const tabs = useTabs();
  const [menu, setMenu] = useState<OpenMenu | undefined>();
  const openTimer = useRef<number | undefined>(undefined);
  const closeTimer = useRef<number | undefined>(undefined);

  const { pathname, search } = splitPath(activePath ?? "");
  const currentGroup = activePath === undefined ? undefined : matchLocation(pathname, search)?.group.id;

  const clearTimers = () => {
    window.clearTimeout(openTimer.current);
    window.clearTimeout(closeTimer.current);
  };
  const close = useCallback(() => {
    window.clearTimeout(openTimer.current);
    window.clearTimeout(closeTimer.current);
    setMenu(undefined);
  }, []);

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key === "Escape") close();
    };
    window.addEventListener("keydown", onKey);
    window.addEventListener("resize", close);
    return () => {
      window.removeEventListener("keydown", onKey);
      window.removeEventListener("resize", close);
      clearTimers();
    };
  }, [close]);

  const show = (group: NavGroup, button: HTMLElement) => {
    if (group.items.length <= 1) {
      setMenu(undefined);
      return;
    }
    const rect = button.getBoundingClientRect();
    setMenu({ group, placement: menuPlacement(rect, window.innerHeight) });
  };

  const onEnterButton = (group: NavGroup, button: HTMLElement) => {
    clearTimers();
    openTimer.current = window.setTimeout(() => show(group, button), OPEN_DELAY_MS);
  };
  const scheduleClose = () => {
    window.clearTimeout(openTimer.current);
    window.clearTimeout(closeTimer.current);
    closeTimer.current = window.setTimeout(() => setMenu(undefined), CLOSE_DELAY_MS);
  };

  const go = (path: string) => {
    tabs.openTab(path);
  };

  return (
    <nav
      className="relative z-30 flex h-full w-[72px] shrink-0 flex-col items-center border-r border-divider bg-content2 py-3 print:hidden"
      aria-label={t("railLabel")}
    >
      <button
        type="button"
        title="回到主页"
        aria-label="回到主页"
        className="mb-3 flex h-10 w-10 items-center justify-center rounded-xl bg-product-identity text-white shadow"
        onClick={() => go("/")}
      >
        <ProductLogo size={24} />
      </button>
      <div className="flex w-full flex-1 flex-col items-center gap-1 overflow-y-auto">
        {NAV_GROUPS.map((group) => {
          const active = group.id === currentGroup;
          return (
            <button
              key={group.id}
              type="button"
              data-group={group.id}
              aria-current={active ? "page" : undefined}
              aria-haspopup={group.items.length > 1 ? "menu" : undefined}
              className={`flex w-[60px] flex-col items-center gap-0.5 rounded-lg px-1 py-1.5 text-[11px] leading-tight transition-colors ${
                active
                  ? "bg-product-action text-primary-foreground"
                  : "text-default-500 hover:bg-default-100 hover:text-foreground"
              }`}
              onMouseEnter={(e) => onEnterButton(group, e.currentTarget)}
              onMouseLeave={scheduleClose}
              onClick={(e) => {
                clearTimers();
                show(group, e.currentTarget);
                go(group.items[0].path);
              }}
            >
              <Icon name={group.icon} size={20} />
              <span className="line-clamp-2 w-full break-words text-center">{t(group.labelKey)}</span>
            </button>
          );
        })}
      </div>
      <div className="mt-2">{avatar}</div>
      {menu ? (
        <div
          role="menu"
          aria-label={t(menu.group.labelKey)}
          className="fixed z-50 overflow-y-auto rounded-xl border border-divider bg-content1 p-1.5 shadow-xl"
          style={{
            left: menu.placement.left,
            width: menu.placement.width,
            maxHeight: menu.placement.maxHeight,
            top: menu.placement.top,
            bottom: menu.placement.bottom,
          }}
          onMouseEnter={() => window.clearTimeout(closeTimer.current)}
          onMouseLeave={scheduleClose}
        >
          <div className="px-2 pb-1 pt-0.5 text-xs font-medium text-default-500">{t(menu.group.labelKey)}</div>
          {menu.group.items.map((item) => {
            const current = activePath !== undefined && matchLocation(pathname, search)?.item.path === item.path;
            return (
              <button
                key={item.path}
                type="button"
                role="menuitem"
                className={`relative flex w-full items-center gap-2 rounded-lg px-2.5 py-2 text-left text-sm ${
                  current ? "bg-default-100 text-product-ink" : "text-default-600 hover:bg-default-100"
                }`}
                onClick={() => {
                  go(item.path);
                  close();
                }}
              >
                {current ? (
                  <span className="absolute left-0 top-1.5 h-[calc(100%-12px)] w-[3px] rounded-full bg-product-identity" />
                ) : null}
                <Icon name={item.icon} size={16} />
                <span className="truncate">{t(item.labelKey)}</span>
              </button>
            );
          })}
        </div>
      ) : null}
    </nav>
  );
}
