/**
 * Which navigation item a location belongs to, and the tab titles and
 * breadcrumbs that follow from it.
 */
import { NAV_GROUPS, type NavGroup, type NavItem } from "./navigation";

/** A label lookup in the namespace `nav`. */
export type NavLabel = (key: string) => string;

export interface LocationMatch {
  group: NavGroup;
  item: NavItem;
  /** "exact": the item itself; "prefix": a path below the item. */
  kind: "exact" | "prefix";
  /** Path segments below the item (prefix matches only). */
  rest: string[];
}

function trimPath(pathname: string): string {
  return pathname.replace(/\/+$/, "") || "/";
}

/**
 * The item path P matches when the pathname equals P's part before "?"; with
 * a condition "k=v" the query's k must be v, without one the query's `tab`
 * must be absent or "all".
 */
export function itemMatches(pathname: string, search: string, itemPath: string): boolean {
  const [base, condition] = itemPath.split("?", 2);
  if (trimPath(pathname) !== base) return false;
  const params = new URLSearchParams(search);
  if (condition) {
    const eq = condition.indexOf("=");
    const key = eq < 0 ? condition : condition.slice(0, eq);
    const value = eq < 0 ? "" : condition.slice(eq + 1);
    return params.get(key) === value;
  }
  const tab = params.get("tab");
  return tab === null || tab === "all";
}

export function matchLocation(
  pathname: string,
  search = "",
  groups: readonly NavGroup[] = NAV_GROUPS,
): LocationMatch | undefined {
  for (const group of groups) {
    const item = group.items.find((i) => itemMatches(pathname, search, i.path));
    if (item) return { group, item, kind: "exact", rest: [] };
  }
  const path = trimPath(pathname);
  for (const group of groups) {
    for (const item of group.items) {
      const base = item.path.split("?", 2)[0];
      if (base === "/") continue;
      if (path === base || path.startsWith(base + "/")) {
        const rest = path.slice(base.length).split("/").filter(Boolean);
        return { group, item, kind: "prefix", rest };
      }
    }
  }
  return undefined;
}

/** Splits a tab path ("/a/b?x=1") into pathname and search. */
export function splitPath(path: string): { pathname: string; search: string } {
  const q = path.indexOf("?");
  return q < 0 ? { pathname: path, search: "" } : { pathname: path.slice(0, q), search: path.slice(q) };
}

function lastSegment(pathname: string): string {
  const segments = pathname.split("/").filter(Boolean);
  return segments[segments.length - 1] ?? "/";
}

/** Titles of routes that the navigation does not list, by path. */
export type ExtraTitles = Record<string, string>;

export function tabTitle(path: string, label: NavLabel, extra: ExtraTitles = {}): string {
  const { pathname, search } = splitPath(path);
  const match = matchLocation(pathname, search);
  if (match?.kind === "exact") return label(match.item.labelKey);
  if (match) {
    const itemLabel = label(match.item.labelKey);
    return match.rest.length ? `${itemLabel} · ${match.rest[match.rest.length - 1]}` : itemLabel;
  }
  const known = extra[trimPath(pathname)];
  return known ?? lastSegment(pathname);
}

export interface Crumb {
  label: string;
  /** Where the crumb leads; none for the current one. */
  to?: string;
}

export function breadcrumbs(path: string, label: NavLabel, extra: ExtraTitles = {}): Crumb[] {
  const { pathname, search } = splitPath(path);
  const match = matchLocation(pathname, search);
  if (match) {
    const { group, item } = match;
    const itemLabel = label(item.labelKey);
    if (match.kind === "exact") {
      if (group.items.length === 1 && item.path === "/") return [{ label: itemLabel }];
      return [{ label: label(group.labelKey), to: group.items[0].path }, { label: itemLabel }];
    }
    const current = match.rest.length ? `${itemLabel} · ${match.rest[0]}` : itemLabel;
    return [{ label: label(group.labelKey), to: group.items[0].path }, { label: current }];
  }
  const first = NAV_GROUPS[0];
  const crumbs: Crumb[] = [first ? { label: label(first.labelKey), to: first.items[0].path } : { label: "首页" }];
  const known = extra[trimPath(pathname)];
  if (known) crumbs.push({ label: known });
  else delete crumbs[0].to;
  return crumbs;
}
