import { Icon } from "../ui/icons";
import { useTabs } from "./TabsContext";

/** The 40-pixel row of open tabs. */
export function TabBar() {
  const { state, activateTab, closeTab, titleOf } = useTabs();
  return (
    <div
      role="tablist"
      aria-label="打开的功能页"
      className="flex h-10 shrink-0 items-end gap-1 overflow-x-auto border-b border-divider bg-content1 px-2 print:hidden"
    >
      {state.tabs.map((tab) => {
        const active = tab.id === state.activeId;
        const title = titleOf(tab.path) || tab.title;
        return (
          <div
            key={tab.id}
            role="tab"
            aria-selected={active}
            tabIndex={active ? 0 : -1}
            data-tab-path={tab.path}
            onClick={() => activateTab(tab.id)}
            onKeyDown={(e) => {
              if (e.key === "Enter" || e.key === " ") activateTab(tab.id);
            }}
            className={`group flex h-8 cursor-pointer items-center gap-1.5 rounded-t-lg border border-b-0 px-3 text-sm ${
              active
                ? "border-divider bg-background text-foreground"
                : "border-transparent text-default-500 hover:bg-default-100"
            }`}
          >
            <span className="max-w-[160px] truncate">{title}</span>
            <button
              type="button"
              aria-label={`关闭 ${title}`}
              className="rounded p-0.5 text-default-400 hover:bg-default-200 hover:text-foreground"
              onClick={(e) => {
                e.stopPropagation();
                closeTab(tab.id);
              }}
            >
              <Icon name="close" size={12} />
            </button>
          </div>
        );
      })}
    </div>
  );
}
