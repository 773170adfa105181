/**
 * Client side of the desktop host's bridge. Inside the host the page finds
 * `window.__korvexHost`; in a plain browser it is absent, and every host step
 * counts as done.
 */
export interface KorvexHostBridge {
  invoke(command: string, args?: Record<string, unknown>): Promise<unknown>;
  on(name: string, callback: (payload: unknown) => void): () => void;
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
