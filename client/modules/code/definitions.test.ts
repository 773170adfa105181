import { readFileSync } from "node:fs";
import { describe, expect, it } from "vitest";
import { ENTITIES, OPTION_LISTS } from "./definitions";
import { pages } from "./pages";

const locale = (lng: string) =>
  JSON.parse(readFileSync(new URL(`../../locales/${lng}/code.json`, import.meta.url), "utf8")) as Record<
    string,
    unknown
  >;
const lookup = (table: Record<string, unknown>, key: string): unknown =>
  key.split(".").reduce<unknown>((node, part) => (node as Record<string, unknown> | undefined)?.[part], table);

describe("the nine tables", () => {
  it("each route has its page, and code generation one more", () => {
    expect(Object.keys(pages).sort()).toEqual([...ENTITIES.map((d) => d.route), "/code/generate"].sort());
  });

  it.each(ENTITIES.map((d) => [d.route, d] as const))("%s is consistent", (_route, d) => {
    expect(d.columns[0]).toMatchObject({ key: "id", width: 90 });
    const fieldKeys = d.fields.map((f) => f.key);
    for (const key of Object.keys(d.defaults)) expect(fieldKeys).toContain(key);
    for (const f of d.fields) if (f.kind === "select") expect(f.options).toBeDefined();
    // A default of a select is one of its options.
    for (const f of d.fields)
      if (f.options && d.defaults[f.key]) expect(OPTION_LISTS[f.options]).toContain(d.defaults[f.key]);
    expect(`finance/code/${d.route.slice("/code/".length)}`).toBe(d.basePath);
    expect(d.exportPrefix).toBe(`code_${d.route.slice("/code/".length).replaceAll("-", "_")}`);
  });

  it("only rule versions roll back", () => {
    expect(ENTITIES.filter((d) => d.rowAction).map((d) => d.route)).toEqual(["/code/rule-version"]);
  });
});

describe("texts", () => {
  const keys = new Set<string>();
  for (const d of ENTITIES) {
    for (const k of ["title", "description", "entityName"]) keys.add(`${d.group}.${k}`);
    for (const c of d.columns) keys.add(c.label);
    for (const f of d.filters) keys.add(f.label);
    for (const f of d.fields) {
      keys.add(f.label);
      if (f.placeholder) keys.add(f.placeholder);
    }
  }
  for (const [list, values] of Object.entries(OPTION_LISTS)) for (const v of values) keys.add(`options.${list}.${v}`);

  it.each(["zh-CN", "en-US"])("%s has every label, option and page text", (lng) => {
    const table = locale(lng);
    const missing = [...keys].filter((k) => typeof lookup(table, k) !== "string");
    expect(missing).toEqual([]);
  });

  it("both languages hold the same keys", () => {
    const flat = (node: unknown, prefix = ""): string[] =>
      typeof node === "object" && node !== null
        ? Object.entries(node).flatMap(([k, v]) => flat(v, prefix ? `${prefix}.${k}` : k))
        : [prefix];
    expect(flat(locale("en-US")).sort()).toEqual(flat(locale("zh-CN")).sort());
  });
});
