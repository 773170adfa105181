/**
 * The business scope and its rules, apart from the picker that edits it: the
 * enterprise's marketplace tree, normalising a scope against it, the options
 * each dimension offers, the triggers' texts, marketplace regions and flags,
 * and the edits of a draft scope.
 */

export interface MarketplaceNode {
  id: string | number;
  name?: string | null;
  countryCode?: string | null;
  currencyCode?: string | null;
}

export interface OwnerNode {
  id: string | number;
  name?: string | null;
}

export interface ShopNode {
  id: string | number;
  name?: string | null;
  marketplaces?: MarketplaceNode[] | null;
  owners?: OwnerNode[] | null;
}

export interface PlatformNode {
  platformType: string;
  label?: string | null;
  shops?: ShopNode[] | null;
}

/** What the analysis pages filter by; an absent list means all, and a scope never holds an empty list. */
export interface BusinessScope {
  platformTypes?: string[];
  marketplaceIds?: string[];
  shopIds?: string[];
  owners?: string[];
  /** The reporting currency; "USD" when absent. */
  currency?: string;
}

export const DEFAULT_CURRENCY = "USD";

/** The dimensions in trigger order. */
export const DIMENSIONS = ["platform", "marketplace", "shop", "owner", "currency"] as const;
export type Dimension = (typeof DIMENSIONS)[number];

/** The scope member that each list dimension edits. */
export const LIST_FIELD = {
  platform: "platformTypes",
  marketplace: "marketplaceIds",
  shop: "shopIds",
  owner: "owners",
} as const satisfies Record<Exclude<Dimension, "currency">, keyof BusinessScope>;

/** The picker's texts: fixed Chinese defaults, each replaceable by the caller. */
export interface BusinessScopeLabels {
  platform: string;
  shop: string;
  marketplace: string;
  all: string;
  clear: string;
  done: string;
  cancel: string;
  search: string;
  empty: string;
  owner: string;
  currency: string;
  northAmerica: string;
  europe: string;
  clearAll: string;
  trigger: string;
}

export const DEFAULT_SCOPE_LABELS: BusinessScopeLabels = {
  platform: "平台",
  shop: "店铺",
  marketplace: "站点",
  all: "全部",
  clear: "清除",
  done: "确定",
  cancel: "取消",
  search: "搜索",
  empty: "暂无数据",
  owner: "Listing负责人",
  currency: "币种",
  northAmerica: "北美区",
  europe: "欧洲区",
  clearAll: "清除全部",
  trigger: "经营范围",
};

/** The tree of an answer: the answer when it is an array, else empty. */
export function treeOf(answer: unknown): PlatformNode[] {
  return Array.isArray(answer) ? (answer as PlatformNode[]) : [];
}

const idOf = (v: unknown) => String(v);
const nonEmpty = (list: string[] | undefined): list is string[] => Array.isArray(list) && list.length > 0;

export type Region = "northAmerica" | "europe";

const NORTH_AMERICA = new Set(["US", "CA", "MX", "BR"]);
const EUROPE = new Set(["GB", "UK", "FR", "DE", "IT", "ES", "NL", "SE", "PL", "BE", "IE", "TR"]);

/** The region of a country code (case-insensitive), or none. */
export function regionOf(countryCode: unknown): Region | undefined {
  const code = typeof countryCode === "string" ? countryCode.toUpperCase() : "";
  if (NORTH_AMERICA.has(code)) return "northAmerica";
  if (EUROPE.has(code)) return "europe";
  return undefined;
}

/** The flag of a two-letter country code (UK shown as GB), or none. */
export function flagOf(countryCode: unknown): string | undefined {
  if (typeof countryCode !== "string" || !/^[a-z]{2}$/i.test(countryCode)) return undefined;
  const code = countryCode.toUpperCase() === "UK" ? "GB" : countryCode.toUpperCase();
  return String.fromCodePoint(...[...code].map((c) => 0x1f1e6 + c.charCodeAt(0) - 65));
}

const platformsIn = (tree: PlatformNode[], types: string[] | undefined) =>
  nonEmpty(types) ? tree.filter((p) => types.includes(idOf(p.platformType))) : tree;

const shopsOf = (platforms: PlatformNode[]) => platforms.flatMap((p) => p.shops ?? []);

/**
 * The scope without what the tree rules out: shops not under the selected
 * platforms, marketplaces not under the selected shops; empty lists left out.
 */
export function normaliseScope(scope: BusinessScope | undefined, tree: PlatformNode[]): BusinessScope {
  const s = scope ?? {};
  const out: BusinessScope = {};
  if (nonEmpty(s.platformTypes)) out.platformTypes = [...s.platformTypes];
  const shops = shopsOf(platformsIn(tree, s.platformTypes));
  const knownShops = new Set(shops.map((sh) => idOf(sh.id)));
  const shopFilter = nonEmpty(s.shopIds) ? new Set(s.shopIds) : undefined;
  const knownMarkets = new Set(
    shops
      .filter((sh) => !shopFilter || shopFilter.has(idOf(sh.id)))
      .flatMap((sh) => (sh.marketplaces ?? []).map((m) => idOf(m.id))),
  );
  const marketplaceIds = (s.marketplaceIds ?? []).filter((id) => knownMarkets.has(id));
  if (marketplaceIds.length > 0) out.marketplaceIds = marketplaceIds;
  const shopIds = (s.shopIds ?? []).filter((id) => knownShops.has(id));
  if (shopIds.length > 0) out.shopIds = shopIds;
  if (nonEmpty(s.owners)) out.owners = [...s.owners];
  if (s.currency) out.currency = s.currency;
  return out;
}

/** One choice of a dimension. */
export interface ScopeOption {
  id: string;
  name: string;
  countryCode?: string;
  region?: Region;
}

function unique(options: ScopeOption[]): ScopeOption[] {
  const seen = new Set<string>();
  return options.filter((o) => (seen.has(o.id) ? false : (seen.add(o.id), true)));
}

/** The options of every dimension for a working scope (the draft, or the normalised value). */
export function scopeOptions(tree: PlatformNode[], working: BusinessScope): Record<Dimension, ScopeOption[]> {
  const inPlay = shopsOf(platformsIn(tree, working.platformTypes));
  const markets = new Set(working.marketplaceIds ?? []);
  const shopsSel = new Set(working.shopIds ?? []);
  const hasMarket = (sh: ShopNode) => (sh.marketplaces ?? []).some((m) => markets.has(idOf(m.id)));
  const marketplaces = inPlay.flatMap((sh) =>
    (sh.marketplaces ?? []).map((m): ScopeOption => {
      const countryCode = m.countryCode ?? undefined;
      return { id: idOf(m.id), name: m.name ?? idOf(m.id), countryCode, region: regionOf(countryCode) };
    }),
  );
  const currencies = [DEFAULT_CURRENCY, "CNY"];
  for (const sh of inPlay)
    for (const m of sh.marketplaces ?? [])
      if (m.currencyCode && !currencies.includes(m.currencyCode)) currencies.push(m.currencyCode);
  return {
    platform: unique(tree.map((p) => ({ id: idOf(p.platformType), name: p.label || idOf(p.platformType) }))),
    marketplace: unique(marketplaces),
    shop: unique(
      inPlay
        .filter((sh) => markets.size === 0 || hasMarket(sh))
        .map((sh) => ({ id: idOf(sh.id), name: sh.name ?? idOf(sh.id) })),
    ),
    owner: unique(
      inPlay
        .filter((sh) => (shopsSel.size === 0 || shopsSel.has(idOf(sh.id))) && (markets.size === 0 || hasMarket(sh)))
        .flatMap((sh) => (sh.owners ?? []).map((o) => ({ id: idOf(o.id), name: o.name ?? idOf(o.id) }))),
    ),
    currency: currencies.map((c) => ({ id: c, name: c })),
  };
}

/** The selected ids of a dimension (the currency counts as one, "USD" when absent). */
export function selectedOf(scope: BusinessScope, dim: Dimension): string[] {
  if (dim === "currency") return [scope.currency || DEFAULT_CURRENCY];
  return scope[LIST_FIELD[dim]] ?? [];
}

/** A trigger's text: the one choice's name, the dimension and a count, or all of it (the owner text for owners). */
export function triggerText(
  dim: Dimension,
  value: BusinessScope,
  options: ScopeOption[],
  labels: BusinessScopeLabels,
): string {
  const selected = selectedOf(value, dim);
  if (selected.length === 1) return options.find((o) => o.id === selected[0])?.name ?? selected[0];
  if (selected.length > 1) return `${labels[dim]} (${selected.length})`;
  return dim === "owner" ? labels.owner : `${labels.all}${labels[dim]}`;
}

/** The options whose name, a blank and the country code contain the trimmed search text (lower case). */
export function searchOptions(options: ScopeOption[], search: string): ScopeOption[] {
  const needle = search.trim().toLowerCase();
  if (needle === "") return options;
  return options.filter((o) => `${o.name} ${o.countryCode ?? ""}`.toLowerCase().includes(needle));
}

/** What changing a list dimension clears below it. */
function cascade(draft: BusinessScope, dim: Dimension): BusinessScope {
  if (dim === "platform") return { ...draft, shopIds: undefined, marketplaceIds: undefined, owners: undefined };
  if (dim === "marketplace") return { ...draft, shopIds: undefined, owners: undefined };
  return draft;
}

function withList(draft: BusinessScope, dim: Exclude<Dimension, "currency">, ids: string[]): BusinessScope {
  return cascade({ ...draft, [LIST_FIELD[dim]]: ids.length > 0 ? ids : undefined }, dim);
}

/** Checking (or unchecking) one option in the draft; for the currency, checking chooses it and unchecking does nothing. */
export function toggleOption(draft: BusinessScope, dim: Dimension, id: string, checked: boolean): BusinessScope {
  if (dim === "currency") return checked ? { ...draft, currency: id } : draft;
  const current = draft[LIST_FIELD[dim]] ?? [];
  const next = checked ? (current.includes(id) ? current : [...current, id]) : current.filter((x) => x !== id);
  return withList(draft, dim, next);
}

/** Checking a region selects all of `ids` (the region's marketplaces that pass the search); unchecking deselects them. */
export function toggleRegion(draft: BusinessScope, ids: string[], checked: boolean): BusinessScope {
  const current = draft.marketplaceIds ?? [];
  const next = checked
    ? [...current, ...ids.filter((id) => !current.includes(id))]
    : current.filter((id) => !ids.includes(id));
  return withList(draft, "marketplace", next);
}

/** A region's check box: all of its (filtered) marketplaces selected, some, or none. */
export function regionState(draft: BusinessScope, ids: string[]): "all" | "some" | "none" {
  const selected = new Set(draft.marketplaceIds ?? []);
  const n = ids.filter((id) => selected.has(id)).length;
  return n === 0 ? "none" : n === ids.length ? "all" : "some";
}

/** Clear in a popover: the dimension emptied, or the currency back to "USD". */
export function clearDimension(draft: BusinessScope, dim: Dimension): BusinessScope {
  if (dim === "currency") return { ...draft, currency: DEFAULT_CURRENCY };
  return withList(draft, dim, []);
}

/** The draft a popover opens with: the normalised value, with the currency "USD" when absent. */
export function openDraft(value: BusinessScope | undefined, tree: PlatformNode[]): BusinessScope {
  const v = normaliseScope(value, tree);
  return { ...v, currency: v.currency || DEFAULT_CURRENCY };
}

/** The triggers shown: the platforms only when the tree has more than one. */
export function visibleDimensions(tree: PlatformNode[]): Dimension[] {
  return DIMENSIONS.filter((d) => d !== "platform" || tree.length > 1);
}
