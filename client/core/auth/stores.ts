/**
 * The web view's two key-value stores: per-window (lives as long as the
 * window) and persistent (survives restarts). A store that refuses a probe
 * write is skipped silently: reads give none and writes do nothing.
 */

export type StoreName = "perWindow" | "persistent";

function rawStore(name: StoreName): Storage | undefined {
  try {
    if (typeof window === "undefined") return undefined;
    return name === "perWindow" ? window.sessionStorage : window.localStorage;
  } catch {
    return undefined;
  }
}

/** The store when it takes a probe write of "__test__", else none. */
export function usableStore(name: StoreName): Storage | undefined {
  const store = rawStore(name);
  if (!store) return undefined;
  try {
    store.setItem("__test__", "1");
    store.removeItem("__test__");
    return store;
  } catch {
    return undefined;
  }
}

export function readKey(name: StoreName, key: string): string | null {
  try {
    return usableStore(name)?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

export function writeKey(name: StoreName, key: string, value: string): void {
  try {
    usableStore(name)?.setItem(key, value);
  } catch {
    // a full store keeps its old value
  }
}

export function removeKey(name: StoreName, key: string): void {
  try {
    usableStore(name)?.removeItem(key);
  } catch {
    // nothing to do
  }
}
