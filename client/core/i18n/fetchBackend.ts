/**
 * i18next backend that fetches "/locales/{lng}/{ns}.json" from the client's own
 * origin (the host serves them with the client's files).
 */
import type { BackendModule, ReadCallback } from "i18next";
import { localeTableUrl } from "./languages";

export const fetchBackend: BackendModule = {
  type: "backend",
  init() {},
  read(language: string, namespace: string, callback: ReadCallback) {
    fetch(localeTableUrl(language, namespace), { headers: { Accept: "application/json" } })
      .then(async (res) => {
        if (!res.ok) {
          // 4xx: the table does not exist, do not retry; 5xx: let i18next retry.
          callback(new Error(`text table ${language}/${namespace}: HTTP ${res.status}`), res.status >= 500);
          return;
        }
        if (!(res.headers.get("content-type") ?? "").includes("json")) {
          // a server that answers unknown paths with the start page: the table is missing
          callback(new Error(`text table ${language}/${namespace}: not JSON`), false);
          return;
        }
        callback(null, (await res.json()) as Record<string, unknown>);
      })
      .catch((err: unknown) => callback(err instanceof Error ? err : new Error(String(err)), true));
  },
};
