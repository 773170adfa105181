/**
 * Requests of the shell's own services (notifications, profile, release
 * train): bearer token and enterprise header as every API call, credentials
 * included; a failure status fails with "API <status> <path>: <reply text or
 * status text>". Callers fail quietly.
 */
import { buildApiUrl, type Query } from "../api/financeApi";
import { getAccessToken, getSelectedOrgId } from "../auth/session";

export interface AccountCallOptions {
  method?: string;
  query?: Query;
  body?: unknown;
  /** Only the bearer token: no enterprise header, no cookies. */
  bearerOnly?: boolean;
  signal?: AbortSignal;
}

export async function accountCall<T = unknown>(path: string, options: AccountCallOptions = {}): Promise<T | undefined> {
  const headers = new Headers({ Accept: "application/json" });
  const token = getAccessToken();
  if (token) headers.set("Authorization", `Bearer ${token}`);
  const orgId = getSelectedOrgId();
  if (orgId && !options.bearerOnly) headers.set("X-Enterprise-Id", orgId);
  let body: BodyInit | undefined;
  if (options.body instanceof FormData) body = options.body;
  else if (options.body !== undefined) {
    headers.set("Content-Type", "application/json");
    body = JSON.stringify(options.body);
  }
  const res = await fetch(buildApiUrl(path, options.query), {
    method: options.method ?? "GET",
    headers,
    body,
    credentials: options.bearerOnly ? "omit" : "include",
    signal: options.signal,
  });
  const text = await res.text();
  if (!res.ok) throw new Error(`API ${res.status} ${path}: ${text || res.statusText}`);
  return text === "" ? undefined : (JSON.parse(text) as T);
}

export interface Profile {
  id?: string;
  username?: string;
  displayName?: string;
  email?: string;
  avatarUrl?: string;
}

export function fetchProfile(): Promise<Profile | undefined> {
  return accountCall<Profile>("users/me");
}
