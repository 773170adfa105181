/**
 * Paged lists. `usePagedRows` holds the rows and total of the page last asked
 * for (an answer that comes after a later request's is dropped);
 * `usePagedList` adds a filter that carries its page number, with search
 * (back to page 1), reset (to the start filter), page changes and reload.
 */
import { useCallback, useEffect, useRef, useState } from "react";
import type { Page } from "../api/lists";
import { toastFailure } from "../actions/actions";

/** The page part of a list filter (pages from 1). */
export interface PageFilter {
  pageNum: number;
  pageSize: number;
}

/**
 * Rows and total of a paged list. `fetch` shows the answer of `request`; a
 * failure empties the list and goes to `onError` (an error toast with the
 * failure's text unless given).
 */
export function usePagedRows<R>() {
  const [rows, setRows] = useState<R[]>([]);
  const [total, setTotal] = useState(0);
  const [loading, setLoading] = useState(false);
  const seq = useRef(0);
  const fetch = useCallback(
    (request: Promise<Page<R>>, onError: (err: unknown) => void = (err) => toastFailure(err)): Promise<void> => {
      const mine = ++seq.current;
      setLoading(true);
      return request.then(
        (page) => {
          if (mine !== seq.current) return;
          setRows(page.rows);
          setTotal(page.total);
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
    },
    [],
  );
  return { rows, total, loading, fetch, setRows };
}

export interface PagedListOptions<F extends PageFilter, R> {
  /** The filter at the start and after reset (keep it a constant). */
  start: F;
  /** Reads one page (keep it stable: a module function or a memoised one). */
  fetchPage: (filter: F) => Promise<Page<R>>;
  /** The error toast's fallback text (see `failureText`); a change reloads the start filter (a new language). */
  failText?: string;
  /** Whether the first page loads on mount (default true). */
  loadOnMount?: boolean;
}

/** A list read page by page with a filter the page edits; editing the filter loads nothing by itself. */
export function usePagedList<F extends PageFilter, R>({
  start,
  fetchPage,
  failText,
  loadOnMount = true,
}: PagedListOptions<F, R>) {
  const [filter, setFilter] = useState<F>(start);
  const { rows, total, loading, fetch } = usePagedRows<R>();
  const filterRef = useRef(filter);
  filterRef.current = filter;

  const load = useCallback(
    (f: F) => fetch(fetchPage(f), (err) => toastFailure(err, failText)),
    [fetch, fetchPage, failText],
  );

  useEffect(() => {
    if (loadOnMount) void load(start);
  }, [load, start, loadOnMount]);

  /** Shows `f` and reads it. */
  const show = (f: F) => {
    setFilter(f);
    filterRef.current = f;
    return load(f);
  };
  return {
    filter,
    setFilter,
    rows,
    total,
    loading,
    show,
    /** The filter as edited, from page 1. */
    search: () => show({ ...filterRef.current, pageNum: 1 }),
    /** The start filter. */
    reset: () => show(start),
    /** Page `pageNum` of the filter as edited. */
    goto: (pageNum: number) => show({ ...filterRef.current, pageNum }),
    /** The page on show again (after a change). */
    reload: () => load(filterRef.current),
  };
}

/** A flag that is on while a task runs; `run` hands a failure to `onError` (an error toast unless given). */
export function useBusy(): [
  boolean,
  (work: () => Promise<unknown>, onError?: (err: unknown) => void) => Promise<void>,
] {
  const [busy, setBusy] = useState(false);
  const run = useCallback(async (work: () => Promise<unknown>, onError?: (err: unknown) => void) => {
    setBusy(true);
    try {
      await work();
    } catch (err) {
      if (onError) onError(err);
      else toastFailure(err);
    } finally {
      setBusy(false);
    }
  }, []);
  return [busy, run];
}
