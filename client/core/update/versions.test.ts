import { describe, expect, it } from "vitest";
import { compareVersions, productComponent, releaseTier, versionParts } from "./versions";

describe("release tiers", () => {
  it.each([
    ["1.2.3", [1, 2, 3]],
    ["v2.0", [2, 0, 0]],
    ["1.4.0-beta.2", [1, 4, 0]],
    ["0.9.1+build7", [0, 9, 1]],
    ["", [0, 0, 0]],
  ])("reads %j", (text, parts) => {
    expect(versionParts(text)).toEqual(parts);
  });

  it("compares numerically, not as text", () => {
    expect(compareVersions("1.2.3", "1.2.10")).toBe(-1);
    expect(compareVersions("v1.2.10", "1.2.10-rc1")).toBe(0);
  });

  const c = (extra = {}) => ({ component: "finance", version: "1.2.10", ...extra });
  it.each([
    ["1.2.10", c(), "upToDate"],
    ["1.3.0", c({ enforcement: "forced" }), "upToDate"],
    ["1.2.3", c(), "optional"],
    ["1.2.3", c({ minVersion: "1.3.0" }), "forced"],
    ["1.2.3", c({ minVersion: "1.0.0", enforcement: "recommended" }), "recommended"],
    ["1.2.3", c({ enforcement: "forced" }), "forced"],
    [undefined, c({ enforcement: "recommended" }), "optional"],
    [undefined, c({ enforcement: "forced" }), "forced"],
  ])("current %s against %j is %s", (current, component, tier) => {
    expect(releaseTier(component, current)).toBe(tier);
  });

  it("takes the product's component that is not a service", () => {
    const components = [
      { component: "finance", componentType: "service", version: "9.0.0" },
      { component: "launcher", version: "3.0.0" },
      { component: "finance", componentType: "desktop", version: "1.5.0" },
    ];
    expect(productComponent(components, "finance")?.version).toBe("1.5.0");
    expect(productComponent([components[0]], "finance")).toBeUndefined();
    expect(productComponent(null, "finance")).toBeUndefined();
  });
});
