/**
 * PostCSS plugin: Chromium 102 (Qt WebEngine 6.4) ignores the dynamic, small
 * and large viewport units. Before every declaration that uses `dvh`, `svh` or
 * `lvh` we put a copy with plain `vh`, so old engines keep the copy and new
 * ones override it. Custom properties are left alone: a fallback there would
 * be overridden by the unparsed dvh text anyway.
 */
import type { Declaration, PluginCreator } from "postcss";

const UNIT = /(\d|\.)(dvh|svh|lvh)\b/gi;
const HAS_UNIT = /(\d|\.)(dvh|svh|lvh)\b/i;

export function toVh(value: string): string {
  return value.replace(UNIT, "$1vh");
}

export const viewportUnitsFallback: PluginCreator<void> = () => ({
  postcssPlugin: "korvex-viewport-units-fallback",
  Declaration(decl: Declaration) {
    if (decl.prop.startsWith("--") || !HAS_UNIT.test(decl.value)) return;
    const fallback = toVh(decl.value);
    const prev = decl.prev();
    if (prev && prev.type === "decl" && prev.prop === decl.prop && prev.value === fallback) return;
    decl.cloneBefore({ value: fallback });
  },
});
viewportUnitsFallback.postcss = true;
