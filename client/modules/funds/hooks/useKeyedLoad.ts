import { useEffect, useRef, useState, type Dispatch, type SetStateAction } from "react";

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
