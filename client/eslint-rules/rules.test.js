import path from "node:path";
import { fileURLToPath } from "node:url";
import { RuleTester } from "eslint";
import tseslint from "typescript-eslint";
import { afterAll, describe, it } from "vitest";
import noColourLiterals from "./no-colour-literals.js";
import noCrossModuleImports from "./no-cross-module-imports.js";
import visibleTextFromLocales from "./visible-text-from-locales.js";

RuleTester.afterAll = afterAll;
RuleTester.describe = describe;
RuleTester.it = it;
RuleTester.itOnly = it.only;

const client = path.join(path.dirname(fileURLToPath(import.meta.url)), "..");
const at = (file) => path.join(client, file);
const tester = new RuleTester({
  languageOptions: { parser: tseslint.parser, parserOptions: { ecmaFeatures: { jsx: true } } },
});

tester.run("no-cross-module-imports", noCrossModuleImports, {
  valid: [
    { filename: at("modules/funds/AccountPage.tsx"), code: 'import { api } from "./api";' },
    { filename: at("modules/funds/AccountPage.tsx"), code: 'import { formatMoney } from "../../core/api";' },
    { filename: at("modules/accounting/books/LedgerPages.tsx"), code: 'import { x } from "../vouchers/api";' },
    { filename: at("core/app/routes.tsx"), code: 'import { pages } from "../../modules/funds/pages";' },
    { filename: at("modules/funds/pages.tsx"), code: 'import { Button } from "@heroui/react";' },
  ],
  invalid: [
    ["modules/funds/pages.tsx", 'import { pages } from "../accounting/pages";', "accounting"],
    ["modules/accounting/books/LedgerPages.tsx", 'import { x } from "../../funds/rules";', "funds"],
    ["modules/profit/pages.tsx", 'export { x } from "../settlement/pages";', "settlement"],
    ["modules/profit/pages.tsx", 'export * from "../../modules/code/pages";', "code"],
    ["modules/code/pages.tsx", 'const m = import("../migration/pages");', "migration"],
  ].map(([file, code, to]) => ({
    filename: at(file),
    code,
    errors: [{ messageId: "crossModule", data: { from: file.split("/")[1], to } }],
  })),
});

tester.run("no-colour-literals", noColourLiterals, {
  valid: [
    'const c = "bg-primary text-danger-500";',
    'const route = "#/login";',
    'const id = "#abcdefg";',
    'const ref = "order#123";',
    'const html = "&#123;";',
    "const v = `var(--product-action)`;",
  ],
  invalid: [
    ['const c = "#B42318";', "#B42318"],
    ['const c = "#fff";', "#fff"],
    ['const c = "text-[#123456] p-2";', "#123456"],
    ['const s = { border: "1px solid rgba(0, 0, 0, 0.1)" };', "rgba("],
    ["const s = `hsl(${h} 50% 50%)`;", "hsl("],
    ['const el = <div style={{ background: "#ef4444" }} />;', "#ef4444"],
  ].map(([code, literal]) => ({ code, errors: [{ messageId: "colour", data: { literal } }] })),
});

const allow = [{ allow: ["Korvex Finance", "升级到"] }];
tester.run("visible-text-from-locales", visibleTextFromLocales, {
  valid: [
    { code: "const el = <p>{t('title')}</p>;", options: allow },
    { code: "const el = <p>{count} · 100%</p>;", options: allow },
    { code: "const el = <span>\n  Korvex   Finance\n</span>;", options: allow },
    { code: "const el = <Tooltip content={`升级到 ${v}`} />;", options: allow },
    { code: 'const el = <div className="text-sm" data-testid="unread-badge" />;', options: allow },
    { code: 'const el = <style>{"@media print { body { color: red } }"}</style>;', options: allow },
  ],
  invalid: [
    ["const el = <p>合计</p>;", "合计"],
    ['const el = <input placeholder="Search" />;', "Search"],
    ["const el = <nav aria-label={'导航'} />;", "导航"],
    ['const el = <img alt={ok ? "logo" : "无"} />;', "logo", "无"],
    ['const el = <p>{open && "打开"}</p>;', "打开"],
    ['const el = <Page title="业务详情" />;', "业务详情"],
  ].map(([code, ...texts]) => ({
    code,
    options: allow,
    errors: texts.map((text) => ({ messageId: "text", data: { text } })),
  })),
});
