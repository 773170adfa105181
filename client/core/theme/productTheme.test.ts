// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { applyProductTheme, productThemeCss, PRODUCT_THEME_STYLE_ID } from "./productTheme";
import { readThemePreference, resolveTheme, nextThemePreference, THEME_PREF_KEY } from "./themePreference";

describe("applyProductTheme", () => {
  it("marks the root and keeps exactly one style element when applied twice", () => {
    applyProductTheme("finance");
    applyProductTheme("finance");
    expect(document.documentElement.getAttribute("data-korvex-theme")).toBe("finance");
    expect(document.querySelectorAll(`#${PRODUCT_THEME_STYLE_ID}`)).toHaveLength(1);
    expect(document.getElementById(PRODUCT_THEME_STYLE_ID)?.textContent).toBe(productThemeCss("finance"));
  });

  it("writes our variable and the kit's HSL variable for each colour, in both modes", () => {
    const css = productThemeCss("finance");
    expect(css).toContain(':root[data-korvex-theme="finance"]:not(.dark) {');
    expect(css).toContain(':root[data-korvex-theme="finance"].dark {');
    expect(css).toContain("--color-primary-600: #725b37;");
    expect(css).toContain("--heroui-primary-600: 36.61 34.91% 33.14%;");
    expect(css).toContain("--product-action: #725B37;");
    expect(css).toContain("--product-action: #D7BE8E;");
    expect(css).toMatch(/"PingFang SC".*"Microsoft YaHei"/);
  });
});

describe("theme preference", () => {
  it.each([
    [null, "auto"],
    ["light", "light"],
    ["dark", "dark"],
    ["auto", "auto"],
    ["blue", "auto"],
  ])("stored %j reads as %s", (stored, expected) => {
    if (stored === null) localStorage.removeItem(THEME_PREF_KEY);
    else localStorage.setItem(THEME_PREF_KEY, stored);
    expect(readThemePreference()).toBe(expected);
  });

  it("resolves auto by the system and cycles light → dark → auto → light", () => {
    expect([resolveTheme("auto", true), resolveTheme("auto", false), resolveTheme("light", true)]).toEqual([
      "dark",
      "light",
      "light",
    ]);
    expect([nextThemePreference("light"), nextThemePreference("dark"), nextThemePreference("auto")]).toEqual([
      "dark",
      "auto",
      "light",
    ]);
  });
});
