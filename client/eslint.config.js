import js from "@eslint/js";
import reactHooks from "eslint-plugin-react-hooks";
import globals from "globals";
import { readFileSync } from "node:fs";
import tseslint from "typescript-eslint";
import korvex from "./eslint-rules/index.js";

// The fixed texts that pages show as they stand (see eslint-rules/visible-text-from-locales.js).
const i18nAllow = JSON.parse(readFileSync(new URL("./i18n-allow.json", import.meta.url), "utf8")).texts;

export default tseslint.config(
  { ignores: ["dist", "dist-host", "node_modules"] },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  {
    files: ["core/**/*.{ts,tsx}", "modules/**/*.{ts,tsx}"],
    languageOptions: { globals: globals.browser },
    plugins: { "react-hooks": reactHooks, korvex },
    rules: {
      "react-hooks/rules-of-hooks": "error",
      "react-hooks/exhaustive-deps": "error",
      "korvex/no-cross-module-imports": "error",
      "korvex/no-colour-literals": "error",
      "korvex/visible-text-from-locales": ["error", { allow: i18nAllow }],
    },
  },
  {
    // The theme defines the colours; tests compare against literal values.
    files: ["core/theme/**", "**/*.test.{ts,tsx}"],
    rules: { "korvex/no-colour-literals": "off" },
  },
  {
    // Tests render pages with texts of their own making.
    files: ["**/*.test.{ts,tsx}"],
    rules: { "korvex/visible-text-from-locales": "off" },
  },
  {
    files: ["*.{js,ts}", "build/**/*.ts", "eslint-rules/**/*.js"],
    languageOptions: { globals: globals.node },
  },
  {
    rules: {
      "@typescript-eslint/no-unused-vars": ["error", { argsIgnorePattern: "^_", varsIgnorePattern: "^_" }],
    },
  },
);
