/**
 * Visible text comes from the locale tables (i18next keys). JSX text, string
 * children and the string values of visible props that contain a letter (any
 * script) are refused unless the exact text stands in the allow-list: the
 * fixed texts that the pages must show as they are (brand names, texts that
 * are quoted verbatim and never translated).
 */
const VISIBLE_PROPS = new Set([
  "alt",
  "aria-description",
  "aria-label",
  "aria-placeholder",
  "aria-roledescription",
  "aria-valuetext",
  "content",
  "description",
  "emptyContent",
  "errorMessage",
  "label",
  "placeholder",
  "title",
]);

const LETTER = /\p{L}/u;

/** JSX text as the page shows it: runs of white space become one blank. */
export function shownText(text) {
  return text.replace(/\s+/g, " ").trim();
}

/** The string parts of an expression that end up on the page as they are. */
function stringParts(node) {
  if (!node) return [];
  switch (node.type) {
    case "Literal":
      return typeof node.value === "string" ? [[node, node.value]] : [];
    case "TemplateLiteral":
      return node.quasis.map((q) => [q, q.value.cooked ?? q.value.raw]);
    case "ConditionalExpression":
      return [...stringParts(node.consequent), ...stringParts(node.alternate)];
    case "LogicalExpression":
      return [...stringParts(node.left), ...stringParts(node.right)];
    case "JSXExpressionContainer":
      return stringParts(node.expression);
    default:
      return [];
  }
}

/** Style and script elements hold code, not text. */
function insideCode(node) {
  const parent = node.parent;
  if (parent?.type !== "JSXElement") return false;
  const name = parent.openingElement.name;
  return name.type === "JSXIdentifier" && (name.name === "style" || name.name === "script");
}

export default {
  meta: {
    type: "problem",
    docs: { description: "visible text only through the locale tables or the allow-list" },
    schema: [
      {
        type: "object",
        properties: { allow: { type: "array", items: { type: "string" } } },
        additionalProperties: false,
      },
    ],
    messages: {
      text: "Visible text “{{text}}” is not from the locale tables; use t(…) or add the fixed text to i18n-allow.json.",
    },
  },
  create(context) {
    const allowed = new Set((context.options[0]?.allow ?? []).map(shownText));
    function check(node, raw) {
      const text = shownText(raw);
      if (!LETTER.test(text) || allowed.has(text)) return;
      context.report({ node, messageId: "text", data: { text: text.length > 60 ? `${text.slice(0, 57)}…` : text } });
    }
    return {
      JSXText(node) {
        if (!insideCode(node)) check(node, node.value);
      },
      JSXAttribute(node) {
        const name = node.name.type === "JSXIdentifier" ? node.name.name : undefined;
        if (!name || !VISIBLE_PROPS.has(name)) return;
        for (const [part, text] of stringParts(node.value)) check(part, text);
      },
      "JSXElement > JSXExpressionContainer, JSXFragment > JSXExpressionContainer"(node) {
        if (insideCode(node)) return;
        for (const [part, text] of stringParts(node.expression)) check(part, text);
      },
    };
  },
};
