/**
 * The generated colour set of a product theme. Widgets (HeroUI), charts and the
 * shell all read these names; nothing else in the client names a surface colour.
 * Pure functions only: the Tailwind config imports this file at build time.
 */
import { productPalettes, type ProductKey } from "./palette";

export type ThemeMode = "light" | "dark";

export const WHITE = "#FFFFFF";
export const INK = "#14181D";

/** Colours that get a -foreground colour and ten shades. */
export const SEMANTIC_COLORS = ["primary", "secondary", "success", "warning", "danger"] as const;
export type SemanticColor = (typeof SEMANTIC_COLORS)[number];

export const SHADE_STEPS = [50, 100, 200, 300, 400, 500, 600, 700, 800, 900] as const;

const SHADE_WEIGHTS: Record<ThemeMode, readonly number[]> = {
  light: [0.94, 0.87, 0.73, 0.55, 0.29, 0.12, 0, 0.14, 0.29, 0.45],
  dark: [0.9, 0.82, 0.68, 0.49, 0.25, 0, 0.12, 0.28, 0.45, 0.64],
};

/** Targets for shades 50–500 and 600–900. */
const SHADE_TARGETS: Record<ThemeMode, readonly [string, string]> = {
  light: [WHITE, INK],
  dark: [INK, WHITE],
};

const NEUTRALS: Record<ThemeMode, readonly string[]> = {
  light: ["#F8F9FA", "#EEF1F3", "#DDE3E8", "#BAC5CE", "#7B8996", "#5E6C79", "#44515E", "#303C47", "#242C35", "#14181D"],
  dark: ["#1C2127", "#252D35", "#35404A", "#465461", "#748391", "#A3AFBA", "#CAD2DA", "#E7EBEF", "#F0F3F5", "#FFFFFF"],
};

const BASE: Record<ThemeMode, Record<string, string>> = {
  light: {
    background: "#F3F4F5",
    foreground: "#242C35",
    content1: "#FFFFFF",
    content2: "#F8F9FA",
    content3: "#ECEFF1",
    content4: "#DBE0E4",
    divider: "#DBE0E4",
    secondary: "#536C85",
    success: "#287353",
    warning: "#895E19",
    danger: "#B13E46",
  },
  dark: {
    background: "#14181D",
    foreground: "#E7EBEF",
    content1: "#1C2127",
    content2: "#222930",
    content3: "#2C343D",
    content4: "#3A4550",
    divider: "#3A4550",
    secondary: "#B5C4D5",
    success: "#89C9AE",
    warning: "#E0BD78",
    danger: "#F0A5A5",
  },
};

function parseHex(hex: string): [number, number, number] {
  const m = /^#?([0-9a-f]{6})$/i.exec(hex.trim());
  if (!m) throw new Error(`not a #rrggbb colour: ${hex}`);
  const n = parseInt(m[1], 16);
  return [(n >> 16) & 255, (n >> 8) & 255, n & 255];
}

function toHex(channels: readonly number[]): string {
  return "#" + channels.map((c) => c.toString(16).padStart(2, "0")).join("");
}

/**
 * Mixes `color` toward `target`: each channel is
 * round(colour × (1 − weight) + target × weight), written as lower-case hex.
 */
export function mixColor(color: string, target: string, weight: number): string {
  const a = parseHex(color);
  const b = parseHex(target);
  return toHex(a.map((c, i) => Math.round(c * (1 - weight) + b[i] * weight)));
}

/** The ten shades 50…900 of a colour in a mode. */
export function shadesOf(color: string, mode: ThemeMode): Record<(typeof SHADE_STEPS)[number], string> {
  const [lowTarget, highTarget] = SHADE_TARGETS[mode];
  const weights = SHADE_WEIGHTS[mode];
  const out = {} as Record<(typeof SHADE_STEPS)[number], string>;
  SHADE_STEPS.forEach((step, i) => {
    out[step] = mixColor(color, i <= 5 ? lowTarget : highTarget, weights[i]);
  });
  return out;
}

/** "H S% L%" with two decimals each, the form HeroUI keeps in its variables. */
export function hexToHslTriplet(hex: string): string {
  const [r, g, b] = parseHex(hex).map((c) => c / 255);
  const max = Math.max(r, g, b);
  const min = Math.min(r, g, b);
  const l = (max + min) / 2;
  let h = 0;
  let s = 0;
  const d = max - min;
  if (d !== 0) {
    s = d / (1 - Math.abs(2 * l - 1));
    if (max === r) h = ((g - b) / d) % 6;
    else if (max === g) h = (b - r) / d + 2;
    else h = (r - g) / d + 4;
    h *= 60;
    if (h < 0) h += 360;
  }
  return `${h.toFixed(2)} ${(s * 100).toFixed(2)}% ${(l * 100).toFixed(2)}%`;
}

/** Flat colour set: name → hex (`primary`, `primary-500`, `primary-foreground`, `default-50`, …). */
export type ColorSet = Record<string, string>;

export function generateColorSet(product: ProductKey, mode: ThemeMode): ColorSet {
  const palette = productPalettes[product];
  const base = BASE[mode];
  const accent = mode === "light" ? palette.action : palette.bright;
  const set: ColorSet = {
    background: base.background,
    foreground: base.foreground,
    content1: base.content1,
    content2: base.content2,
    content3: base.content3,
    content4: base.content4,
    divider: base.divider,
    focus: accent,
  };
  const semantic: Record<SemanticColor, string> = {
    primary: accent,
    secondary: base.secondary,
    success: base.success,
    warning: base.warning,
    danger: base.danger,
  };
  for (const name of SEMANTIC_COLORS) {
    set[name] = semantic[name];
    set[`${name}-foreground`] = mode === "light" ? WHITE : INK;
    const shades = shadesOf(semantic[name], mode);
    for (const step of SHADE_STEPS) set[`${name}-${step}`] = shades[step];
  }
  SHADE_STEPS.forEach((step, i) => {
    set[`default-${step}`] = NEUTRALS[mode][i];
  });
  set.default = set["default-100"];
  set["default-foreground"] = set.foreground;
  return set;
}

/** The product variables (`--product-*`) of a mode. */
export function productVariables(product: ProductKey, mode: ThemeMode): Record<string, string> {
  const palette = productPalettes[product];
  const set = generateColorSet(product, mode);
  return {
    "--product-identity": mode === "light" ? palette.identity : mixColor(palette.identity, WHITE, 0.48),
    "--product-tint": mode === "light" ? palette.tint : mixColor(palette.identity, INK, 0.8),
    "--product-action": set.primary,
    "--product-ink": set.foreground,
    "--product-canvas": set.background,
    "--product-surface": set.content1,
    "--product-border": set.divider,
  };
}

/**
 * The same set in the nested shape HeroUI's Tailwind plugin takes
 * (`primary: { DEFAULT, foreground, 50 … 900 }`).
 */
export function heroUiColors(product: ProductKey, mode: ThemeMode): Record<string, string | Record<string, string>> {
  const set = generateColorSet(product, mode);
  const nested: Record<string, string | Record<string, string>> = {};
  for (const name of ["background", "foreground", "content1", "content2", "content3", "content4", "divider", "focus"]) {
    nested[name] = set[name];
  }
  for (const name of [...SEMANTIC_COLORS, "default"]) {
    const group: Record<string, string> = { DEFAULT: set[name], foreground: set[`${name}-foreground`] };
    for (const step of SHADE_STEPS) group[String(step)] = set[`${name}-${step}`];
    nested[name] = group;
  }
  return nested;
}
