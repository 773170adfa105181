/**
 * The one client through which pages reach the Finance API server: URL
 * building, the session's headers, failure messages and file downloads.
 */
import { getApiBase, joinApiPath } from "./apiBase";
import { FinanceApiError, failureFromText } from "./errors";
import { saveFile } from "./saveFile";
import { apiSession } from "./session";

export type QueryValue = string | number | boolean | null | undefined;
export type Query = Record<string, QueryValue>;

/** Base + path (one leading "/" dropped) + the present query entries, in map order. */
export function buildApiUrl(path: string, query?: Query, base: string = getApiBase()): string {
  const url = joinApiPath(base, path);
  if (!query) return url;
  const params = new URLSearchParams();
  for (const [key, value] of Object.entries(query)) {
    if (value === null || value === undefined) continue;
    params.append(key, String(value));
  }
  const text = params.toString();
  return text === "" ? url : `${url}?${text}`;
}

function buildHeaders(options: { jsonBody: boolean; accept?: string }): Headers {
  const headers = new Headers({ Accept: options.accept ?? "application/json" });
  if (options.jsonBody) headers.set("Content-Type", "application/json");
  const session = apiSession();
  const token = session.getAccessToken();
  if (token) headers.set("Authorization", `Bearer ${token}`);
  const orgId = session.getSelectedOrgId();
  if (orgId) headers.set("X-Enterprise-Id", orgId);
  return headers;
}

async function failure(res: Response): Promise<FinanceApiError> {
  const { message, body } = failureFromText(await res.text(), res.status);
  return new FinanceApiError(message, res.status, body);
}

async function sendJson(method: string, path: string, query: Query | undefined, body: unknown): Promise<unknown> {
  const hasBody = method === "POST" || method === "PUT";
  const res = await fetch(buildApiUrl(path, query), {
    method,
    credentials: "include",
    headers: buildHeaders({ jsonBody: hasBody }),
    body: hasBody ? JSON.stringify(body ?? {}) : undefined,
  });
  if (!res.ok) throw await failure(res);
  if (res.status === 204) return undefined;
  const text = await res.text();
  return text === "" ? undefined : (JSON.parse(text) as unknown);
}

export function getJson<T = unknown>(path: string, query?: Query): Promise<T | undefined> {
  return sendJson("GET", path, query, undefined) as Promise<T | undefined>;
}

export function postJson<T = unknown>(path: string, body?: unknown): Promise<T | undefined> {
  return sendJson("POST", path, undefined, body) as Promise<T | undefined>;
}

export function putJson<T = unknown>(path: string, body?: unknown): Promise<T | undefined> {
  return sendJson("PUT", path, undefined, body) as Promise<T | undefined>;
}

export function deleteJson<T = unknown>(path: string, query?: Query): Promise<T | undefined> {
  return sendJson("DELETE", path, query, undefined) as Promise<T | undefined>;
}

function isJsonReply(res: Response): boolean {
  return (res.headers.get("content-type") ?? "").toLowerCase().includes("application/json");
}

/**
 * POSTs the body and saves the reply as a file under `fileName`. A 2xx reply
 * with a JSON content type is a refusal, never saved.
 */
export async function postForDownload(path: string, body: unknown, fileName: string): Promise<void> {
  const res = await fetch(buildApiUrl(path), {
    method: "POST",
    credentials: "include",
    headers: buildHeaders({ jsonBody: true }),
    body: JSON.stringify(body ?? {}),
  });
  if (!res.ok) throw await failure(res);
  const blob = await res.blob();
  if (isJsonReply(res)) {
    const text = await blob.text();
    let parsed: unknown = text;
    try {
      parsed = JSON.parse(text);
    } catch {
      // keep the text
    }
    const message =
      parsed !== null && typeof parsed === "object" && typeof (parsed as { message?: unknown }).message === "string"
        ? (parsed as { message: string }).message
        : "";
    throw new FinanceApiError(message || "导出失败", res.status, parsed);
  }
  await saveFile(blob, fileName);
}

export interface ApiRequestOptions {
  method?: string;
  query?: Query;
  /** A JSON value, or a multipart form sent as it is. */
  body?: unknown;
  /** The reply is a file: its bytes are the result. */
  blob?: boolean;
  signal?: AbortSignal;
}

export const SIGN_IN_EXPIRED = "登录已过期，请重新登录";
export const NO_PERMISSION = "当前账号没有此数据的操作权限";
export const DOWNLOAD_RETURNED_NO_FILE = "下载未返回文件，请稍后重试";

/**
 * The general request: redirects fail the call, 401 and 403 get fixed texts
 * whatever the server said, and without `blob` the reply must be JSON.
 */
export async function apiRequest(path: string, options: ApiRequestOptions & { blob: true }): Promise<Blob>;
export async function apiRequest<T = unknown>(path: string, options?: ApiRequestOptions): Promise<T>;
export async function apiRequest<T = unknown>(path: string, options: ApiRequestOptions = {}): Promise<T | Blob> {
  const { method = "GET", query, body, blob = false, signal } = options;
  const multipart = typeof FormData !== "undefined" && body instanceof FormData;
  const jsonBody = body !== undefined && !multipart;
  const res = await fetch(buildApiUrl(path, query), {
    method,
    credentials: "include",
    redirect: "error",
    signal,
    headers: buildHeaders({ jsonBody, accept: blob ? "application/octet-stream" : "application/json" }),
    body: multipart ? (body as FormData) : jsonBody ? JSON.stringify(body) : undefined,
  });
  if (res.status === 401) throw new FinanceApiError(SIGN_IN_EXPIRED, 401);
  if (res.status === 403) throw new FinanceApiError(NO_PERMISSION, 403);
  if (!res.ok) throw await failure(res);
  if (blob) {
    if (isJsonReply(res)) throw new FinanceApiError(DOWNLOAD_RETURNED_NO_FILE, res.status);
    return res.blob();
  }
  return (await res.json()) as T;
}
