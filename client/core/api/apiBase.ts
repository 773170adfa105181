/**
 * The Finance API base: the API origin fixed at build time followed by
 * "/api/v1". An empty origin means the page's own origin (the server serves
 * the client's files itself in tests and headless runs).
 */
export const API_PREFIX = "/api/v1";

export function resolveApiBase(configuredOrigin: string | undefined, pageOrigin: string): string {
  let origin = (configuredOrigin ?? "").trim();
  if (origin === "") origin = pageOrigin;
  return origin.replace(/\/+$/, "") + API_PREFIX;
}

function pageOrigin(): string {
  return typeof window === "undefined" ? "" : window.location.origin;
}

export function getApiBase(): string {
  return resolveApiBase(import.meta.env.VITE_FINANCE_API_ORIGIN, pageOrigin());
}

/** Joins the base and a path relative to it (one leading "/" is dropped). */
export function joinApiPath(base: string, path: string): string {
  return `${base}/${path.startsWith("/") ? path.slice(1) : path}`;
}
