/**
 * Tab rules of the shell: at most 12 tabs, one per path (trailing "/" of the
 * path part ignored, the query kept), the least recently used inactive tab
 * making room for a new one.
 */

export interface Tab {
  id: string;
  /** Path with query. */
  path: string;
  title: string;
  lastActiveAt: number;
}

export interface TabState {
  tabs: Tab[];
  activeId: string | undefined;
}

export const MAX_TABS = 12;

let counter = 0;

export function newTabId(now: number = Date.now()): string {
  counter += 1;
  return `tab-${now.toString(36)}-${counter}`;
}

/** The path with trailing "/" removed from the part before "?" (empty → "/"). */
export function normalizeTabPath(path: string): string {
  const q = path.indexOf("?");
  const base = q < 0 ? path : path.slice(0, q);
  const query = q < 0 ? "" : path.slice(q);
  return (base.replace(/\/+$/, "") || "/") + query;
}

export function samePath(a: string, b: string): boolean {
  return normalizeTabPath(a) === normalizeTabPath(b);
}

export function openTab(
  state: TabState,
  path: string,
  title: string,
  now: number = Date.now(),
  id: string = newTabId(now),
): TabState {
  const existing = state.tabs.find((t) => samePath(t.path, path));
  if (existing) return activateTab(state, existing.id, now);
  let tabs = [...state.tabs, { id, path, title, lastActiveAt: now }];
  if (tabs.length > MAX_TABS) {
    let oldest: Tab | undefined;
    for (const t of tabs) {
      if (t.id === state.activeId || t.id === id) continue;
      if (!oldest || t.lastActiveAt < oldest.lastActiveAt) oldest = t;
    }
    if (oldest) tabs = tabs.filter((t) => t !== oldest);
  }
  return { tabs, activeId: id };
}

export function closeTab(state: TabState, id: string): TabState {
  const index = state.tabs.findIndex((t) => t.id === id);
  if (index < 0) return state;
  const tabs = state.tabs.filter((t) => t.id !== id);
  if (state.activeId !== id) return { tabs, activeId: state.activeId };
  const next = tabs[index] ?? tabs[tabs.length - 1];
  return { tabs, activeId: next?.id };
}

export function activateTab(state: TabState, id: string, now: number = Date.now()): TabState {
  if (!state.tabs.some((t) => t.id === id)) return state;
  return {
    tabs: state.tabs.map((t) => (t.id === id ? { ...t, lastActiveAt: now } : t)),
    activeId: id,
  };
}

/** Records a tab's new location; never merges it with another tab of the same path. */
export function updateTabPath(
  state: TabState,
  id: string,
  path: string,
  title: string,
  now: number = Date.now(),
): TabState {
  if (!state.tabs.some((t) => t.id === id)) return state;
  return {
    ...state,
    tabs: state.tabs.map((t) => (t.id === id ? { ...t, path, title, lastActiveAt: now } : t)),
  };
}
