import { useEffect, useState } from "react";
import type { ThemeMode } from "./colors";
import {
  getThemePreference,
  resolveTheme,
  setThemePreference,
  subscribeTheme,
  type ThemePreference,
} from "./themePreference";

/** The current preference and resolved theme, re-rendering on every change. */
export function useThemePreference(): {
  preference: ThemePreference;
  resolved: ThemeMode;
  setPreference: (pref: ThemePreference) => void;
} {
  const [state, setState] = useState(() => {
    const preference = getThemePreference();
    return { preference, resolved: resolveTheme(preference) };
  });
  useEffect(() => subscribeTheme((preference, resolved) => setState({ preference, resolved })), []);
  return { ...state, setPreference: setThemePreference };
}
