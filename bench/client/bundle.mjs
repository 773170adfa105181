#!/usr/bin/env node
// Size of what the sign-in page loads before it can paint: the entry script,
// its preloaded chunks and the style sheets named by index.html, raw, gzip
// (level 9) and Brotli (quality 11, as the desktop host stores them).
//
//   node bench/client/bundle.mjs [--dist client/dist] [--json]
import { readFileSync, readdirSync, existsSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { brotliCompressSync, constants, gzipSync } from "node:zlib";

const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const args = process.argv.slice(2);
const distArg = args.indexOf("--dist");
const dist = path.resolve(distArg >= 0 ? args[distArg + 1] : path.join(repoRoot, "client", "dist"));
const asJson = args.includes("--json");

const indexFile = path.join(dist, "index.html");
if (!existsSync(indexFile)) {
  console.error(`no ${indexFile}: run \`npm --prefix client run build\` first`);
  process.exit(2);
}
const html = readFileSync(indexFile, "utf8");

function attr(tag, name) {
  const m = new RegExp(`${name}=["']([^"']+)["']`).exec(tag);
  return m ? m[1] : null;
}

const js = [];
const css = [];
for (const tag of html.match(/<(script|link)\b[^>]*>/g) ?? []) {
  if (tag.startsWith("<script") && attr(tag, "type") === "module" && attr(tag, "src")) js.push(attr(tag, "src"));
  if (tag.startsWith("<link")) {
    const rel = attr(tag, "rel");
    if (rel === "modulepreload") js.push(attr(tag, "href"));
    if (rel === "stylesheet") css.push(attr(tag, "href"));
  }
}

function measure(url) {
  const bytes = readFileSync(path.join(dist, url.replace(/^\//, "")));
  return {
    file: url,
    raw: bytes.length,
    gzip: gzipSync(bytes, { level: 9 }).length,
    brotli: brotliCompressSync(bytes, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length,
  };
}

const rows = [...js.map((u) => ({ kind: "js", ...measure(u) })), ...css.map((u) => ({ kind: "css", ...measure(u) }))];
const total = (kind) =>
  rows
    .filter((r) => !kind || r.kind === kind)
    .reduce((a, r) => ({ raw: a.raw + r.raw, gzip: a.gzip + r.gzip, brotli: a.brotli + r.brotli }), {
      raw: 0,
      gzip: 0,
      brotli: 0,
    });
// Chunks loaded later: the signed-in shell and the module pages.
const initial = new Set(rows.map((r) => r.file));
const lazy = readdirSync(path.join(dist, "assets"))
  .filter((f) => f.endsWith(".js") && !initial.has(`/assets/${f}`))
  .map((f) => measure(`/assets/${f}`))
  .sort((a, b) => b.gzip - a.gzip);
const lazyTotal = lazy.reduce((a, r) => ({ raw: a.raw + r.raw, gzip: a.gzip + r.gzip, brotli: a.brotli + r.brotli }), {
  raw: 0,
  gzip: 0,
  brotli: 0,
});
const result = { dist, files: rows, js: total("js"), css: total("css"), total: total(), lazy, lazyTotal };

if (asJson) {
  console.log(JSON.stringify(result, null, 2));
} else {
  const kb = (n) => `${(n / 1024).toFixed(1)} KiB`.padStart(11);
  console.log(`initial bundle of the sign-in page (${path.relative(process.cwd(), dist) || "."})`);
  console.log(`${"file".padEnd(40)}${"raw".padStart(11)}${"gzip".padStart(11)}${"brotli".padStart(11)}`);
  for (const r of rows) console.log(`${r.file.padEnd(40)}${kb(r.raw)}${kb(r.gzip)}${kb(r.brotli)}`);
  for (const [name, t] of [
    ["initial JS", result.js],
    ["initial CSS", result.css],
    ["total", result.total],
  ]) {
    console.log(`${name.padEnd(40)}${kb(t.raw)}${kb(t.gzip)}${kb(t.brotli)}`);
  }
  console.log(`\nloaded later (${lazy.length} chunks; the largest five)`);
  for (const r of lazy.slice(0, 5)) console.log(`${r.file.padEnd(40)}${kb(r.raw)}${kb(r.gzip)}${kb(r.brotli)}`);
  console.log(`${"lazy JS".padEnd(40)}${kb(lazyTotal.raw)}${kb(lazyTotal.gzip)}${kb(lazyTotal.brotli)}`);
}
