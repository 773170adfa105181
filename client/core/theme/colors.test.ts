import { describe, expect, it } from "vitest";
import { generateColorSet, heroUiColors, hexToHslTriplet, mixColor, productVariables, shadesOf } from "./colors";
import { productPalettes } from "./palette";

describe("mixColor", () => {
  it.each([
    ["#725B37", "#FFFFFF", 0, "#725b37"],
    ["#725B37", "#FFFFFF", 1, "#ffffff"],
    ["#725B37", "#FFFFFF", 0.12, "#836f4f"],
    ["#000000", "#FFFFFF", 0.5, "#808080"], // 127.5 rounds up
    ["#8A6B3F", "#14181D", 0.8, "#2c2924"],
  ])("%s toward %s by %s is %s", (color, target, weight, expected) => {
    expect(mixColor(color, target, weight)).toBe(expected);
  });
});

describe("finance colour set", () => {
  const light = generateColorSet("finance", "light");
  const dark = generateColorSet("finance", "dark");
  const { action, bright, identity } = productPalettes.finance;

  it("light primary-500 is the action colour mixed toward white by 0.12, primary-600 the action colour", () => {
    expect(light["primary-500"]).toBe(mixColor(action, "#FFFFFF", 0.12));
    expect(light["primary-600"]).toBe(action.toLowerCase());
    expect(light.primary).toBe(action);
    expect(light.focus).toBe(action);
  });

  it("dark mode centres the shades on the bright colour and mixes toward ink, then white", () => {
    expect(dark.primary).toBe(bright);
    expect(dark["primary-500"]).toBe(bright.toLowerCase());
    expect(dark["primary-50"]).toBe(mixColor(bright, "#14181D", 0.9));
    expect(dark["primary-900"]).toBe(mixColor(bright, "#FFFFFF", 0.64));
    expect(dark["danger-foreground"]).toBe("#14181D");
  });

  it("has every shade of every scale, so no widget variant falls back to the kit's own blue", () => {
    for (const name of ["primary", "secondary", "success", "warning", "danger", "default"]) {
      expect(Object.keys(shadesOf("#536C85", "light"))).toHaveLength(10);
      for (const step of [50, 100, 200, 300, 400, 500, 600, 700, 800, 900]) {
        expect(light[`${name}-${step}`], `${name}-${step}`).toMatch(/^#[0-9a-fA-F]{6}$/);
      }
      const group = heroUiColors("finance", "dark")[name] as Record<string, string>;
      expect(Object.keys(group).sort()).toEqual(
        ["50", "100", "200", "300", "400", "500", "600", "700", "800", "900", "DEFAULT", "foreground"].sort(),
      );
    }
    expect(light.default).toBe("#EEF1F3");
    expect(dark["default-foreground"]).toBe("#E7EBEF");
  });

  it("derives the product variables per mode", () => {
    expect(productVariables("finance", "light")["--product-identity"]).toBe(identity);
    expect(productVariables("finance", "dark")["--product-identity"]).toBe(mixColor(identity, "#FFFFFF", 0.48));
    expect(productVariables("finance", "dark")["--product-tint"]).toBe(mixColor(identity, "#14181D", 0.8));
    expect(productVariables("finance", "dark")["--product-action"]).toBe(bright);
  });
});

describe("hexToHslTriplet", () => {
  it.each([
    ["#FFFFFF", "0.00 0.00% 100.00%"],
    ["#14181D", "213.33 18.37% 9.61%"],
    ["#725B37", "36.61 34.91% 33.14%"],
    ["#FF0000", "0.00 100.00% 50.00%"],
  ])("%s is %s", (hex, hsl) => {
    expect(hexToHslTriplet(hex)).toBe(hsl);
  });
});
