/**
 * A report page's list and its summary, requested together on every load with
 * the same filter. A failed list load empties the rows but keeps the total and
 * the summary of the previous load; a failed summary keeps the previous one.
 * Answers that come after a later load's are dropped.
 */
import { useCallback, useEffect, useRef, useState } from "react";
import { toastFailure } from "../../core/actions/actions";
import type { Page } from "../../core/api/lists";
import type { PageFilter } from "../../core/hooks/usePagedList";

export interface ReportListOptions<F extends PageFilter, R, S> {
  /** The filter of the first load (keep it a constant). */
  start: F;
  list: (filter: F) => Promise<Page<R>>;
  summary: (filter: F) => Promise<S>;
  emptySummary: S;
}

export function useReportList<F extends PageFilter, R, S>({
  start,
  list,
  summary,
  emptySummary,
}: ReportListOptions<F, R, S>) {
  const [filter, setFilter] = useState<F>(start);
  const [rows, setRows] = useState<R[]>([]);
  const [total, setTotal] = useState(0);
  const [summaryValue, setSummary] = useState<S>(emptySummary);
  const [loading, setLoading] = useState(true);
  /** True until the first list answer (or failure): the page shows a spinner in place of its table. */
  const [firstLoad, setFirstLoad] = useState(true);
  const seq = useRef(0);
  const filterRef = useRef(filter);
  filterRef.current = filter;

  const load = useCallback(
    (f: F) => {
      const mine = ++seq.current;
      setLoading(true);
      const listDone = list(f).then(
        (page) => {
          if (mine !== seq.current) return;
          setRows(page.rows);
          setTotal(page.total);
        },
        (err: unknown) => {
          if (mine !== seq.current) return;
          toastFailure(err);
          setRows([]);
        },
      );
      const summaryDone = summary(f).then(
        (s) => {
          if (mine === seq.current) setSummary(s);
        },
        (err: unknown) => {
          if (mine === seq.current) toastFailure(err);
        },
      );
      void listDone.then(() => {
        if (mine !== seq.current) return;
        setLoading(false);
        setFirstLoad(false);
      });
      return Promise.all([listDone, summaryDone]).then(() => undefined);
    },
    [list, summary],
  );

  useEffect(() => {
    void load(start);
  }, [load, start]);

  /** Shows and loads `f`. */
  const show = (f: F) => {
    filterRef.current = f;
    setFilter(f);
    return load(f);
  };
  return {
    filter,
    rows,
    total,
    summary: summaryValue,
    loading,
    firstLoad,
    show,
    /** Changes filter values and loads page 1 at once. */
    change: (values: Partial<F>) => show({ ...filterRef.current, ...values, pageNum: 1 }),
    /** Page 1 of the filter again (the Query button). */
    query: () => show({ ...filterRef.current, pageNum: 1 }),
    /** Page `pageNum` of the filter. */
    goto: (pageNum: number) => show({ ...filterRef.current, pageNum }),
    /** The page on show again (after a save or a delete). */
    reload: () => load(filterRef.current),
  };
}
