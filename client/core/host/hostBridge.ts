/**
 * Client side of the desktop host's bridge. Inside the host the page finds
 * `window.__korvexHost`; in a plain browser it is absent, and every host step
 * counts as done.
 */
export interface KorvexHostBridge {
  invoke(command: string, args?: Record<string, unknown>): Promise<unknown>;
  on(name: string, callback: (payload: unknown) => void): () => void;
  getVersion?(): Promise<string>;
  getCurrentLinks?(): Promise<string[] | null>;
  openExternal?(url: string): Promise<boolean>;
  openDownloadFolder?(id: number): Promise<boolean>;
  events?: { deepLinks?: string; download?: string; print?: string };
}

declare global {
  interface Window {
    __korvexHost?: KorvexHostBridge;
  }
}

function bridge(): KorvexHostBridge | undefined {
  return typeof window === "undefined" ? undefined : window.__korvexHost;
}

export function isHost(): boolean {
  const b = bridge();
  return !!b && typeof b.invoke === "function";
}

/** Calls a host command. Outside the host it resolves with undefined. */
export async function invokeHost<T = unknown>(
  command: string,
  args: Record<string, unknown> = {},
): Promise<T | undefined> {
  const b = bridge();
  if (!b || typeof b.invoke !== "function") return undefined;
  return (await b.invoke(command, args)) as T;
}

/** Follows a host event; the result stops following. Outside the host nothing happens. */
export function onHostEvent<T = unknown>(name: string, callback: (payload: T) => void): () => void {
  const b = bridge();
  if (!b || typeof b.on !== "function") return () => undefined;
  const off = b.on(name, (payload) => callback(payload as T));
  return typeof off === "function" ? off : () => undefined;
}

/** Text of a host failure: the host rejects with the message itself (a string). */
export function hostFailureText(err: unknown): string {
  if (typeof err === "string") return err;
  if (err instanceof Error) return err.message;
  return String(err);
}

/** The application's version as the host reports it; none outside the host or on failure. */
export async function hostAppVersion(): Promise<string | undefined> {
  const b = bridge();
  if (!b || typeof b.getVersion !== "function") return undefined;
  try {
    const v = await b.getVersion();
    return typeof v === "string" && v !== "" ? v : undefined;
  } catch {
    return undefined;
  }
}

/** The deep links the application was started with (or the latest delivery). */
export async function hostCurrentLinks(): Promise<string[]> {
  const b = bridge();
  if (!b || typeof b.getCurrentLinks !== "function") return [];
  try {
    const links = await b.getCurrentLinks();
    return Array.isArray(links) ? links.filter((l): l is string => typeof l === "string") : [];
  } catch {
    return [];
  }
}

/** Name of the host's new-deep-links event. */
export function deepLinkEventName(): string {
  return bridge()?.events?.deepLinks ?? "deep-link-opened";
}

/** Name of the host's download event (see HostDownloadEvent). */
export function downloadEventName(): string {
  return bridge()?.events?.download ?? "korvex-download";
}

/** Name of the host's print event (see HostPrintEvent). */
export function printEventName(): string {
  return bridge()?.events?.print ?? "korvex-print";
}

/** A download the host saves for the page, as its event reports it. */
export interface HostDownloadEvent {
  id: number;
  /** The address the page downloaded (for an export, its object link). */
  url: string;
  fileName: string;
  state: "progress" | "completed" | "failed";
  receivedBytes: number;
  totalBytes: number;
  /** Where the file was saved (completed). */
  path?: string;
  /** Why it failed (failed). */
  error?: string;
}

/** The end of a print of the page: a PDF file written, a printer done, or a failure. */
export interface HostPrintEvent {
  ok: boolean;
  path?: string;
  error?: string;
}

/** Whether the host saves the page's downloads itself (and reports them). */
export function hostSavesDownloads(): boolean {
  return isHost() && typeof bridge()?.openDownloadFolder === "function";
}

/** Opens the folder of a download the host saved; false outside the host or for an unknown id. */
export async function openHostDownloadFolder(id: number): Promise<boolean> {
  const b = bridge();
  if (!b || typeof b.openDownloadFolder !== "function") return false;
  try {
    return (await b.openDownloadFolder(id)) === true;
  } catch {
    return false;
  }
}
