import i18next, { type InitOptions } from "i18next";
import { initReactI18next } from "react-i18next";
import { fetchBackend } from "./fetchBackend";
import { DEFAULT_LANGUAGE, LANGUAGE_KEY, LANGUAGES, NAMESPACES, readStoredLanguage, type Language } from "./languages";

/**
 * The stored language (default zh-CN), every namespace loaded up front, a key
 * missing in en-US falling back to zh-CN, then to the caller's default text,
 * then to the key itself. Texts are not HTML-escaped (React does that).
 */
export function i18nOptions(lng: Language): InitOptions {
  return {
    lng,
    fallbackLng: DEFAULT_LANGUAGE,
    supportedLngs: [...LANGUAGES],
    load: "currentOnly",
    ns: [...NAMESPACES],
    defaultNS: "common",
    fallbackNS: false,
    interpolation: { escapeValue: false },
    returnNull: false,
    react: { useSuspense: true },
  };
}

export function initI18n(): Promise<unknown> {
  const lng = readStoredLanguage();
  document.documentElement.lang = lng;
  return i18next.use(fetchBackend).use(initReactI18next).init(i18nOptions(lng));
}

/** Stores the language and switches to it at once. */
export async function setLanguage(lng: Language): Promise<void> {
  try {
    window.localStorage.setItem(LANGUAGE_KEY, lng);
  } catch {
    // the store may be unavailable; the switch still applies to this window
  }
  await i18next.changeLanguage(lng);
  document.documentElement.lang = lng;
}

export { i18next };
