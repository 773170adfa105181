/**
 * Serves the text tables of client/locales at "/locales/{lng}/{ns}.json" in the
 * dev server and writes them into the build output under the same paths.
 * Every file is parsed on the way, so a broken table fails the build.
 */
import { readdirSync, readFileSync, statSync } from "node:fs";
import path from "node:path";
import type { Plugin } from "vite";

const SEGMENT = /^[A-Za-z0-9_-]+$/;

function listTables(dir: string): Array<{ lng: string; file: string }> {
  const out: Array<{ lng: string; file: string }> = [];
  for (const lng of readdirSync(dir)) {
    const lngDir = path.join(dir, lng);
    if (!SEGMENT.test(lng) || !statSync(lngDir).isDirectory()) continue;
    for (const file of readdirSync(lngDir)) {
      if (file.endsWith(".json")) out.push({ lng, file });
    }
  }
  return out;
}

function readTable(file: string): string {
  const text = readFileSync(file, "utf8");
  JSON.parse(text);
  return text;
}

export function localesPlugin(localesDir: string): Plugin {
  return {
    name: "korvex-locales",
    configureServer(server) {
      server.middlewares.use((req, res, next) => {
        const url = new URL(req.url ?? "/", "http://localhost");
        const m = /^\/locales\/([^/]+)\/([^/]+)\.json$/.exec(url.pathname);
        if (!m || !SEGMENT.test(m[1]) || !SEGMENT.test(m[2])) return next();
        const file = path.join(localesDir, m[1], `${m[2]}.json`);
        let text: string;
        try {
          text = readTable(file);
        } catch {
          res.statusCode = 404;
          res.end();
          return;
        }
        res.setHeader("Content-Type", "application/json; charset=utf-8");
        res.setHeader("Cache-Control", "no-cache");
        res.end(text);
      });
      server.watcher.add(localesDir);
    },
    generateBundle() {
      for (const { lng, file } of listTables(localesDir)) {
        this.emitFile({
          type: "asset",
          fileName: `locales/${lng}/${file}`,
          source: readTable(path.join(localesDir, lng, file)),
        });
      }
    },
  };
}
