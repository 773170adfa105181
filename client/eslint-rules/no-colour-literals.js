/**
 * Colours come from the theme (core/theme) or from Tailwind/HeroUI colour
 * names; a hex, rgb()/rgba() or hsl()/hsla() literal anywhere else paints
 * past the product theme and dark mode. Arbitrary Tailwind values such as
 * `text-[#123456]` are literals too.
 */
const HEX = /(^|[^\w&])#(?:[0-9a-fA-F]{3,4}|[0-9a-fA-F]{6}|[0-9a-fA-F]{8})(?![\w-])/;
const FUNCTION = /\b(?:rgba?|hsla?)\(/i;

export function colourLiteralIn(text) {
  const hex = HEX.exec(text);
  if (hex) return hex[0].slice(hex[1].length);
  const fn = FUNCTION.exec(text);
  return fn ? fn[0] : undefined;
}

export default {
  meta: {
    type: "problem",
    docs: { description: "forbid colour literals outside the theme" },
    schema: [],
    messages: {
      colour: "Colour literal {{literal}} outside core/theme; use a theme token or a Tailwind colour name.",
    },
  },
  create(context) {
    function check(node, text) {
      if (typeof text !== "string") return;
      const literal = colourLiteralIn(text);
      if (literal) context.report({ node, messageId: "colour", data: { literal } });
    }
    return {
      Literal: (node) => check(node, node.value),
      TemplateElement: (node) => check(node, node.value.cooked ?? node.value.raw),
      JSXText: (node) => check(node, node.value),
    };
  },
};
