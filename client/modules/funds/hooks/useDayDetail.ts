import { useCallback, useRef, useState } from "react";
import type { JournalEntry } from "../api";

/**
 * The day row of the journal table whose entries are shown below it, and those
 * entries; at most one is open, and an answer for a row no longer open is dropped.
 */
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
