/**
 * A list read page by page with a filter that carries its page: the first page
 * loads on mount (and again with the start filter when the failure text changes
 * with the language); search goes back to page 1, reset to the start filter.
 */
import { useCallback, useEffect, useRef, useState } from "react";
import { toast } from "../../core/toast/toast";

export interface PageFilter {
  pageNum: number;
  pageSize: number;
}

export interface Page<R> {
  rows: R[];
  total: number;
}

export interface PagedQueryOptions<F extends PageFilter, R> {
  /** The filter at the start and after reset (a constant). */
  start: F;
  /** Reads one page (a function that does not change). */
  fetchPage: (f: F) => Promise<Page<R>>;
  /** The text of a failed read (a function that does not change) from the error and `failText`. */
  describe: (err: unknown, failText: string) => string;
  failText: string;
  /** Whether the table shows as loading before the first read starts. */
  loadingAtStart?: boolean;
}

export function usePagedQuery<F extends PageFilter, R>({
  start,
  fetchPage,
  describe,
  failText,
  loadingAtStart = false,
}: PagedQueryOptions<F, R>) {
  const [filter, setFilter] = useState<F>(start);
  const [rows, setRows] = useState<R[]>([]);
  const [total, setTotal] = useState(0);
  const [loading, setLoading] = useState(loadingAtStart);
  const filterRef = useRef(filter);
  filterRef.current = filter;

  const load = useCallback(
    async (f: F) => {
      setLoading(true);
      try {
        const page = await fetchPage(f);
        setRows(page.rows);
        setTotal(page.total);
      } catch (err) {
        toast.error(describe(err, failText));
        setRows([]);
        setTotal(0);
      } finally {
        setLoading(false);
      }
    },
    [fetchPage, describe, failText],
  );

  useEffect(() => {
    void load(start);
  }, [load, start]);

  /** Shows `f` and reads it. */
  const show = (f: F) => {
    setFilter(f);
    void load(f);
  };
  const search = () => show({ ...filterRef.current, pageNum: 1 });
  const reset = () => show(start);
  const goto = (pageNum: number) => show({ ...filterRef.current, pageNum });
  /** Reads the page on show again (after a change). */
  const reload = () => void load(filterRef.current);

  return { filter, setFilter, rows, total, loading, search, reset, goto, reload };
}
