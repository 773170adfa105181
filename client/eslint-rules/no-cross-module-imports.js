import path from "node:path";

/**
 * A file under modules/<m>/ imports nothing from modules/<other>/: what two
 * modules share lives in core/. Relative and absolute sources are resolved
 * against the importing file; bare package names are left alone.
 */
const modulesDir = path.join(path.dirname(new URL(import.meta.url).pathname), "..", "modules");

function moduleOf(file) {
  const rel = path.relative(modulesDir, file);
  if (rel.startsWith("..") || path.isAbsolute(rel)) return undefined;
  const [name, ...rest] = rel.split(path.sep);
  return rest.length > 0 || name.includes(".") ? name : undefined;
}

export default {
  meta: {
    type: "problem",
    docs: { description: "forbid imports from one client module into another" },
    schema: [],
    messages: {
      crossModule:
        "modules/{{from}} may not import from modules/{{to}}; move what both need into core/ or keep a copy in the module.",
    },
  },
  create(context) {
    const filename = context.filename;
    const from = moduleOf(filename);
    if (!from) return {};
    function check(node, source) {
      if (!source || source.type !== "Literal" || typeof source.value !== "string") return;
      const target = source.value;
      if (!target.startsWith(".") && !path.isAbsolute(target)) return;
      const to = moduleOf(path.resolve(path.dirname(filename), target));
      if (to && to !== from) context.report({ node: source, messageId: "crossModule", data: { from, to } });
    }
    return {
      ImportDeclaration: (node) => check(node, node.source),
      ExportNamedDeclaration: (node) => check(node, node.source),
      ExportAllDeclaration: (node) => check(node, node.source),
      ImportExpression: (node) => check(node, node.source),
    };
  },
};
