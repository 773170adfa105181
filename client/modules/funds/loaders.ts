/** Loading state of the funds pages: paged lists, loads keyed on an id or an open dialog, and the open day's entries. */
import { useCallback, useEffect, useRef, useState, type Dispatch, type SetStateAction } from "react";
import { errorMessage } from "../../core/api";
import { toast } from "../../core/toast/toast";
import type { JournalEntry, PageResult } from "./api";

/** The usual failure report: the error's message as a toast. */
export const toastError = (err: unknown) => toast.error(errorMessage(err));

/**
 * Runs an action: on success a toast with `success`, then `then`; on failure
 * `onError` (the error's toast unless given). Resolves whether it succeeded.
 */
export async function attempt(
  call: () => Promise<unknown>,
  success: string,
  then?: () => void,
  onError: (err: unknown) => void = toastError,
): Promise<boolean> {
  try {
    await call();
    toast.success(success);
    then?.();
    return true;
  } catch (err) {
    onError(err);
    return false;
  }
}

/** The first key of a single selection, or `fallback` when nothing is selected. */
export function firstKey(keys: unknown, fallback = ""): string {
  return String(Array.from(keys as Set<string>)[0] ?? fallback);
}

/**
 * Rows and total of a paged list. `fetch` shows a page's answer; the answer of an
 * earlier request that comes after a later one is dropped. A failure empties the
 * list and goes to `onError` (a toast unless given).
 */
export function usePagedRows<T>() {
  const [rows, setRows] = useState<T[]>([]);
  const [total, setTotal] = useState(0);
  const [loading, setLoading] = useState(false);
  const seq = useRef(0);
  const fetch = useCallback((request: Promise<PageResult<T>>, onError: (err: unknown) => void = toastError) => {
    const mine = ++seq.current;
    setLoading(true);
    request.then(
      (r) => {
        if (mine !== seq.current) return;
        setRows(r.records);
        setTotal(r.total);
        setLoading(false);
      },
      (err: unknown) => {
        if (mine !== seq.current) return;
        onError(err);
        setRows([]);
        setTotal(0);
        setLoading(false);
      },
    );
  }, []);
  return { rows, total, loading, fetch };
}

/**
 * A value fetched whenever `key` changes to something set (an id, the ids of a
 * dialog, an open flag); an unset key leaves the last value as it is. The value is
 * `empty` while loading and after a failure (reported to `onError` when given); an
 * answer for a key that has changed since is dropped.
 */
export function useKeyedLoad<K, T>(
  key: K | null | undefined | false,
  fetch: (key: K) => Promise<T>,
  empty: T,
  onError?: (err: unknown) => void,
): [T, Dispatch<SetStateAction<T>>, boolean] {
  const [value, setValue] = useState<T>(empty);
  const [loading, setLoading] = useState(false);
  const latest = useRef({ fetch, empty, onError });
  useEffect(() => {
    latest.current = { fetch, empty, onError };
  });
  useEffect(() => {
    if (key === null || key === undefined || key === false) return;
    const { fetch, empty, onError } = latest.current;
    let live = true;
    setLoading(true);
    setValue(empty);
    fetch(key).then(
      (v) => {
        if (!live) return;
        setValue(v);
        setLoading(false);
      },
      (err: unknown) => {
        if (!live) return;
        onError?.(err);
        setValue(empty);
        setLoading(false);
      },
    );
    return () => {
      live = false;
    };
  }, [key]);
  return [value, setValue, loading];
}

/** The day of the journal table whose entries are shown below it, and those entries. */
export function useDayDetail(onError?: (err: unknown) => void) {
  const [openDay, setOpenDay] = useState<string | undefined>();
  const [entries, setEntries] = useState<JournalEntry[]>([]);
  const [loading, setLoading] = useState(false);
  const seq = useRef(0);
  /** Closes the panel; an answer still under way is dropped. */
  const close = useCallback(() => {
    seq.current++;
    setOpenDay(undefined);
    setEntries([]);
  }, []);
  /** Opens `day` with the entries `fetch` gives, or closes it when it is the open one. */
  const toggle = (day: string, fetch: () => Promise<JournalEntry[]>) => {
    if (openDay === day) {
      seq.current++;
      setOpenDay(undefined);
      return;
    }
    const mine = ++seq.current;
    setOpenDay(day);
    setEntries([]);
    setLoading(true);
    fetch().then(
      (list) => {
        if (mine !== seq.current) return;
        setEntries(list);
        setLoading(false);
      },
      (err: unknown) => {
        if (mine !== seq.current) return;
        onError?.(err);
        setEntries([]);
        setLoading(false);
      },
    );
  };
  return { openDay, entries, loading, toggle, close };
}
