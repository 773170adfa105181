/** The client's own lint rules: conventions that the tool checks, not a reviewer. */
import noColourLiterals from "./no-colour-literals.js";
import noCrossModuleImports from "./no-cross-module-imports.js";
import visibleTextFromLocales from "./visible-text-from-locales.js";

export default {
  meta: { name: "korvex" },
  rules: {
    "no-colour-literals": noColourLiterals,
    "no-cross-module-imports": noCrossModuleImports,
    "visible-text-from-locales": visibleTextFromLocales,
  },
};
