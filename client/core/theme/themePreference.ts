/**
 * Light / dark / automatic theme preference, kept in the persistent store and
 * applied as exactly one of the classes "light" and "dark" on the root.
 */
import type { ThemeMode } from "./colors";

export type ThemePreference = "light" | "dark" | "auto";

export const THEME_PREF_KEY = "korvex_theme_pref";

const DARK_QUERY = "(prefers-color-scheme: dark)";

export function readThemePreference(): ThemePreference {
  let stored: string | null;
  try {
    stored = window.localStorage.getItem(THEME_PREF_KEY);
  } catch {
    stored = null;
  }
  return stored === "light" || stored === "dark" || stored === "auto" ? stored : "auto";
}

export function systemPrefersDark(): boolean {
  return typeof window.matchMedia === "function" && window.matchMedia(DARK_QUERY).matches;
}

export function resolveTheme(pref: ThemePreference, systemDark: boolean = systemPrefersDark()): ThemeMode {
  if (pref === "auto") return systemDark ? "dark" : "light";
  return pref;
}

export function nextThemePreference(pref: ThemePreference): ThemePreference {
  return pref === "light" ? "dark" : pref === "dark" ? "auto" : "light";
}

export function applyResolvedTheme(mode: ThemeMode, root: HTMLElement = document.documentElement): void {
  root.classList.remove(mode === "dark" ? "light" : "dark");
  root.classList.add(mode);
  root.style.colorScheme = mode;
}

type Listener = (pref: ThemePreference, resolved: ThemeMode) => void;

const listeners = new Set<Listener>();
let current: ThemePreference | null = null;
let watching = false;

function notify(): void {
  const pref = getThemePreference();
  const resolved = resolveTheme(pref);
  applyResolvedTheme(resolved);
  for (const l of listeners) l(pref, resolved);
}

export function getThemePreference(): ThemePreference {
  if (current === null) current = readThemePreference();
  return current;
}

export function setThemePreference(pref: ThemePreference): void {
  current = pref;
  try {
    window.localStorage.setItem(THEME_PREF_KEY, pref);
  } catch {
    // a store that cannot be written keeps the choice for this window only
  }
  notify();
}

/**
 * Applies the stored preference and follows it: changes made by other windows
 * (storage events) and, while "auto" is chosen, the system's colour scheme.
 */
export function startThemeFollowing(): () => void {
  notify();
  if (watching) return () => undefined;
  watching = true;
  const onStorage = (e: StorageEvent) => {
    if (e.key !== null && e.key !== THEME_PREF_KEY) return;
    current = readThemePreference();
    notify();
  };
  const media = typeof window.matchMedia === "function" ? window.matchMedia(DARK_QUERY) : null;
  const onSystem = () => {
    if (getThemePreference() === "auto") notify();
  };
  window.addEventListener("storage", onStorage);
  media?.addEventListener("change", onSystem);
  return () => {
    watching = false;
    window.removeEventListener("storage", onStorage);
    media?.removeEventListener("change", onSystem);
  };
}

export function subscribeTheme(listener: Listener): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}
