export const LANGUAGES = ["zh-CN", "en-US"] as const;
export type Language = (typeof LANGUAGES)[number];

export const DEFAULT_LANGUAGE: Language = "zh-CN";
export const LANGUAGE_KEY = "korvex_finance_lang";

/** Every text namespace; all are loaded at start for the current language. */
export const NAMESPACES = [
  "common",
  "nav",
  "auth",
  "funds",
  "profit",
  "vouchers",
  "ledger",
  "settings",
  "recon",
  "code",
  "settlement",
  "cost",
  "analysis",
  "selectors",
] as const;
export type Namespace = (typeof NAMESPACES)[number];

export function isLanguage(value: unknown): value is Language {
  return typeof value === "string" && (LANGUAGES as readonly string[]).includes(value);
}

export function readStoredLanguage(): Language {
  try {
    const stored = window.localStorage.getItem(LANGUAGE_KEY);
    return isLanguage(stored) ? stored : DEFAULT_LANGUAGE;
  } catch {
    return DEFAULT_LANGUAGE;
  }
}

/** The language toggle: zh-CN → en-US, anything else → zh-CN. */
export function toggledLanguage(current: string): Language {
  return current === "zh-CN" ? "en-US" : "zh-CN";
}

export function localeTableUrl(lng: string, ns: string): string {
  return `/locales/${encodeURIComponent(lng)}/${encodeURIComponent(ns)}.json`;
}
