import { describe, expect, it } from "vitest";
import {
  clearDimension,
  DEFAULT_SCOPE_LABELS as L,
  flagOf,
  normaliseScope,
  openDraft,
  regionOf,
  regionState,
  scopeOptions,
  searchOptions,
  toggleOption,
  toggleRegion,
  treeOf,
  triggerText,
  visibleDimensions,
  type BusinessScope,
  type Dimension,
  type PlatformNode,
} from "./BusinessScopeRules";

const tree: PlatformNode[] = [
  {
    platformType: "amazon",
    label: "Amazon",
    shops: [
      {
        id: 1,
        name: "美国店",
        marketplaces: [
          { id: "m-us", name: "美国", countryCode: "US", currencyCode: "USD" },
          { id: "m-ca", name: "加拿大", countryCode: "CA", currencyCode: "CAD" },
        ],
        owners: [{ id: "o1", name: "张三" }],
      },
      {
        id: 2,
        name: "欧洲店",
        marketplaces: [
          { id: "m-uk", name: "英国", countryCode: "uk", currencyCode: "GBP" },
          { id: "m-de", name: "德国", countryCode: "DE", currencyCode: "EUR" },
          { id: "m-jp", name: "日本", countryCode: "JP", currencyCode: "JPY" },
        ],
        owners: [
          { id: "o2", name: "李四" },
          { id: "o1", name: "张三" },
        ],
      },
    ],
  },
  {
    platformType: "walmart",
    shops: [
      {
        id: 3,
        name: "沃尔玛店",
        marketplaces: [{ id: "w-us", name: "Walmart US", countryCode: "US", currencyCode: "USD" }],
      },
    ],
  },
];

describe("normalising a scope", () => {
  it("drops shops outside the selected platforms and marketplaces outside the selected shops", () => {
    expect(
      normaliseScope({ platformTypes: ["walmart"], shopIds: ["1", "3"], marketplaceIds: ["m-us", "w-us"] }, tree),
    ).toEqual({
      platformTypes: ["walmart"],
      shopIds: ["3"],
      marketplaceIds: ["w-us"],
    });
    expect(normaliseScope({ shopIds: ["1"], marketplaceIds: ["m-de", "m-ca"] }, tree)).toEqual({
      shopIds: ["1"],
      marketplaceIds: ["m-ca"],
    });
  });

  it("leaves out members that end empty, keeps owners and currency unchecked", () => {
    expect(normaliseScope({ platformTypes: [], shopIds: ["99"], owners: ["x"], currency: "EUR" }, tree)).toEqual({
      owners: ["x"],
      currency: "EUR",
    });
    expect(normaliseScope(undefined, [])).toEqual({});
  });

  it("reads a tree only from an array", () => {
    expect([treeOf(tree).length, treeOf({ data: tree }).length, treeOf(null).length]).toEqual([2, 0, 0]);
  });
});

describe("options", () => {
  it("offers the marketplaces and shops of the platforms in play, de-duplicated", () => {
    const o = scopeOptions(tree, { platformTypes: ["amazon"] });
    expect(o.platform.map((p) => p.name)).toEqual(["Amazon", "walmart"]);
    expect(o.marketplace.map((m) => m.id)).toEqual(["m-us", "m-ca", "m-uk", "m-de", "m-jp"]);
    expect(o.shop.map((s) => s.id)).toEqual(["1", "2"]);
    expect(o.owner.map((x) => x.id)).toEqual(["o1", "o2"]);
    expect(o.currency.map((c) => c.id)).toEqual(["USD", "CNY", "CAD", "GBP", "EUR", "JPY"]);
  });

  it("narrows shops and owners to the selected marketplaces and shops", () => {
    const o = scopeOptions(tree, { marketplaceIds: ["m-de"] });
    expect(o.shop.map((s) => s.id)).toEqual(["2"]);
    expect(o.owner.map((x) => x.id)).toEqual(["o2", "o1"]);
    expect(scopeOptions(tree, { shopIds: ["1"] }).owner.map((x) => x.id)).toEqual(["o1"]);
  });

  it("groups UK under Europe with the flag of GB; JP has no region", () => {
    expect([regionOf("uk"), regionOf("us"), regionOf("JP"), regionOf(undefined)]).toEqual([
      "europe",
      "northAmerica",
      undefined,
      undefined,
    ]);
    expect(flagOf("uk")).toBe("🇬🇧");
    expect(flagOf("US")).toBe("🇺🇸");
    expect(flagOf("USA")).toBeUndefined();
  });

  it("searches name and country code in lower case", () => {
    const markets = scopeOptions(tree, {}).marketplace;
    expect(searchOptions(markets, " de ").map((m) => m.id)).toEqual(["m-de"]);
    expect(searchOptions(markets, "美").map((m) => m.id)).toEqual(["m-us"]);
    expect(searchOptions(markets, "")).toHaveLength(markets.length);
  });
});

describe("triggers", () => {
  const text = (dim: Dimension, value: BusinessScope) => triggerText(dim, value, scopeOptions(tree, value)[dim], L);

  it.each<[Dimension, BusinessScope, string]>([
    ["shop", {}, "全部店铺"],
    ["marketplace", {}, "全部站点"],
    ["owner", {}, "Listing负责人"],
    ["currency", {}, "USD"],
    ["currency", { currency: "EUR" }, "EUR"],
    ["shop", { shopIds: ["2"] }, "欧洲店"],
    ["shop", { shopIds: ["1", "2", "3"] }, "店铺 (3)"],
    ["owner", { owners: ["gone"] }, "gone"],
  ])("%s of %j reads %s", (dim, value, expected) => {
    expect(text(dim, value)).toBe(expected);
  });

  it("shows the platform trigger only with more than one platform", () => {
    expect(visibleDimensions(tree)).toEqual(["platform", "marketplace", "shop", "owner", "currency"]);
    expect(visibleDimensions([tree[0]])).toEqual(["marketplace", "shop", "owner", "currency"]);
  });
});

describe("editing a draft", () => {
  it("opens with the currency USD and emits it on confirm", () => {
    expect(openDraft({ shopIds: ["9"] }, tree)).toEqual({ currency: "USD" });
    expect(normaliseScope(openDraft(undefined, tree), tree)).toEqual({ currency: "USD" });
  });

  it("clears shops and owners when the marketplaces change, and everything below when the platforms do", () => {
    const draft = {
      platformTypes: ["amazon"],
      marketplaceIds: ["m-us"],
      shopIds: ["1"],
      owners: ["o1"],
      currency: "USD",
    };
    expect(normaliseScope(toggleOption(draft, "marketplace", "m-ca", true), tree)).toEqual({
      platformTypes: ["amazon"],
      marketplaceIds: ["m-us", "m-ca"],
      currency: "USD",
    });
    expect(normaliseScope(toggleOption(draft, "platform", "walmart", true), tree)).toEqual({
      platformTypes: ["amazon", "walmart"],
      currency: "USD",
    });
    expect(normaliseScope(toggleOption(draft, "shop", "1", false), tree)).toMatchObject({ owners: ["o1"] });
  });

  it("chooses a currency by checking it; unchecking does nothing; clear returns to USD", () => {
    const d = toggleOption({ currency: "USD" }, "currency", "EUR", true);
    expect(d.currency).toBe("EUR");
    expect(toggleOption(d, "currency", "EUR", false).currency).toBe("EUR");
    expect(clearDimension(d, "currency").currency).toBe("USD");
    expect(clearDimension({ owners: ["o1"] }, "owner").owners).toBeUndefined();
  });

  it("selects only the region's marketplaces that pass the search", () => {
    const markets = scopeOptions(tree, {}).marketplace;
    const europe = searchOptions(markets, "德")
      .filter((m) => m.region === "europe")
      .map((m) => m.id);
    const d = toggleRegion({ currency: "USD" }, europe, true);
    expect(d.marketplaceIds).toEqual(["m-de"]);
    const all = markets.filter((m) => m.region === "europe").map((m) => m.id);
    expect([regionState(d, all), regionState(d, europe), regionState({}, all)]).toEqual(["some", "all", "none"]);
    expect(toggleRegion(d, europe, false).marketplaceIds).toBeUndefined();
  });
});
