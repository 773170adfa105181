/**
 * The shared list cache of the pickers: one load per request key (path and
 * encoded query) for the whole run of the client, however many pickers show
 * the list. A failed load is dropped so that the next opening asks again.
 * A change of user rebuilds the client and empties the cache.
 */
import { buildApiUrl, getJson, type Query } from "../api/financeApi";
import { listFrom } from "../api/lists";
import { onUserChanged } from "../auth/session";

const cache = new Map<string, Promise<unknown[]>>();

onUserChanged(() => cache.clear());

/** The path and its encoded query, as the Finance API client builds them. */
export function listKey(path: string, query?: Query): string {
  return buildApiUrl(path, query, "");
}

/** The reply as a list: an array, else the first array among `rows`, `data`, `list` and `items`, else empty. */
export const listOf = (reply: unknown): unknown[] => listFrom<unknown>(reply, ["rows", "data", "list", "items"]);

export function loadList(path: string, query?: Query): Promise<unknown[]> {
  const key = listKey(path, query);
  const cached = cache.get(key);
  if (cached) return cached;
  const load = getJson(path, query).then(listOf);
  cache.set(key, load);
  load.catch(() => {
    if (cache.get(key) === load) cache.delete(key);
  });
  return load;
}
