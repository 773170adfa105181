/**
 * Paints the document in a product's colours: one style element that holds the
 * colour variables of both modes (ours as `--color-*`, HeroUI's as `--heroui-*`
 * in its H S% L% form), the product variables and the global rules.
 */
import { generateColorSet, hexToHslTriplet, productVariables, INK, WHITE, type ThemeMode } from "./colors";
import { productPalettes, type ProductKey } from "./palette";

export const PRODUCT_THEME_STYLE_ID = "korvex-product-theme";
export const PRODUCT_THEME_ATTRIBUTE = "data-korvex-theme";

/** Behind the start-up spinner and the loading boundary, before any page paints. */
export const SPLASH_BACKGROUND = "#0F172A";

const FONT_STACK =
  '-apple-system, BlinkMacSystemFont, "Segoe UI", "PingFang SC", "Hiragino Sans GB", "Microsoft YaHei", "Noto Sans CJK SC", "Source Han Sans SC", "Helvetica Neue", Arial, sans-serif';

function hexToRgba(hex: string, alpha: number): string {
  const n = parseInt(hex.replace("#", ""), 16);
  return `rgba(${(n >> 16) & 255}, ${(n >> 8) & 255}, ${n & 255}, ${alpha})`;
}

function modeRule(product: ProductKey, mode: ThemeMode): string {
  const selector =
    mode === "dark"
      ? `:root[${PRODUCT_THEME_ATTRIBUTE}="${product}"].dark`
      : `:root[${PRODUCT_THEME_ATTRIBUTE}="${product}"]:not(.dark)`;
  const lines = [`color-scheme: ${mode};`];
  for (const [name, hex] of Object.entries(generateColorSet(product, mode))) {
    lines.push(`--color-${name}: ${hex};`);
    lines.push(`--heroui-${name}: ${hexToHslTriplet(hex)};`);
  }
  for (const [name, value] of Object.entries(productVariables(product, mode))) {
    lines.push(`${name}: ${value};`);
  }
  return `${selector} {\n  ${lines.join("\n  ")}\n}`;
}

function globalRules(product: ProductKey): string {
  const p = productPalettes[product];
  const root = `[${PRODUCT_THEME_ATTRIBUTE}="${product}"]`;
  return `
${root} body {
  background: var(--product-canvas);
  color: var(--product-ink);
  font-family: ${FONT_STACK};
}
${root} :focus-visible {
  outline: 2px solid var(--product-action);
  outline-offset: 3px;
}
${root} .korvex-login-page {
  background-color: ${INK};
  background-image: radial-gradient(circle at 18% 22%, ${hexToRgba(p.identity, 0.14)} 0, transparent 42%),
    radial-gradient(circle at 82% 78%, ${hexToRgba(p.action, 0.14)} 0, transparent 45%);
  animation: none;
}
${root} .korvex-login-brand {
  background-color: ${p.identity};
  color: ${WHITE};
}
${root} .korvex-login-submit,
${root} .korvex-gradient-button {
  background: ${p.action};
  color: ${WHITE};
}
${root} .korvex-splash {
  background: ${SPLASH_BACKGROUND};
  color: ${WHITE};
}
${root} table {
  font-variant-numeric: tabular-nums;
}
${root} .korvex-card {
  border: 1px solid var(--product-border);
}
@media (prefers-reduced-motion: reduce) {
  ${root} *,
  ${root} *::before,
  ${root} *::after {
    animation-duration: 0.01ms !important;
    transition-duration: 0.01ms !important;
  }
}`;
}

/** The whole text of the product theme's style element. */
export function productThemeCss(product: ProductKey): string {
  return [modeRule(product, "light"), modeRule(product, "dark"), globalRules(product)].join("\n");
}

/** Marks the root with the product and (re)writes the one style element. */
export function applyProductTheme(product: ProductKey, doc: Document = document): void {
  doc.documentElement.setAttribute(PRODUCT_THEME_ATTRIBUTE, product);
  let style = doc.getElementById(PRODUCT_THEME_STYLE_ID);
  if (!style) {
    style = doc.createElement("style");
    style.id = PRODUCT_THEME_STYLE_ID;
    doc.head.appendChild(style);
  }
  style.textContent = productThemeCss(product);
}
