import { createContext, useContext } from "react";
import type { TabState } from "./tabs";

export interface TabsApi {
  state: TabState;
  /** Opens a path (an existing tab of the same path is activated); the title defaults to the path's. */
  openTab(path: string, title?: string): void;
  closeTab(id: string): void;
  activateTab(id: string): void;
  updateTabPath(id: string, path: string, title?: string): void;
  /** The live title of a path in the current language. */
  titleOf(path: string): string;
}

export const TabsContext = createContext<TabsApi | undefined>(undefined);

/** The shell's tabs; pages open other tabs only through `openTab`. */
export function useTabs(): TabsApi {
  const api = useContext(TabsContext);
  if (!api) throw new Error("useTabs outside the shell");
  return api;
}
