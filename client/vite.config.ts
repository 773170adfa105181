import react from "@vitejs/plugin-react";
import autoprefixer from "autoprefixer";
import path from "node:path";
import { fileURLToPath } from "node:url";
import tailwindcss from "tailwindcss";
import { defineConfig } from "vitest/config";
import { localesPlugin } from "./build/localesPlugin";
import { viewportUnitsFallback } from "./build/viewportUnitsFallback";

const clientDir = path.dirname(fileURLToPath(import.meta.url));

/** Where the desktop host's build points: the server that the run command starts. */
const DEFAULT_HOST_API_ORIGIN = "http://127.0.0.1:8710";

export default defineConfig(({ mode, command }) => {
  // `build` (the browser tests and headless runs) leaves the origin empty: the
  // page's own origin serves the API. `build:host` fixes the server's origin.
  const apiOrigin =
    mode === "host"
      ? process.env.KORVEX_API_ORIGIN || DEFAULT_HOST_API_ORIGIN
      : process.env.VITE_FINANCE_API_ORIGIN || "";
  const devApiTarget = process.env.KORVEX_API_ORIGIN || DEFAULT_HOST_API_ORIGIN;

  return {
    root: clientDir,
    publicDir: path.join(clientDir, "public"),
    plugins: [react(), localesPlugin(path.join(clientDir, "locales"))],
    // Unit tests set the origin themselves (vi.stubEnv).
    define: process.env.VITEST ? {} : { "import.meta.env.VITE_FINANCE_API_ORIGIN": JSON.stringify(apiOrigin) },
    css: {
      postcss: {
        plugins: [
          tailwindcss({ config: path.join(clientDir, "tailwind.config.ts") }),
          autoprefixer(),
          viewportUnitsFallback(),
        ],
      },
    },
    build: {
      target: "chrome102",
      cssTarget: "chrome102",
      outDir: mode === "host" ? "dist-host" : "dist",
      emptyOutDir: true,
      chunkSizeWarningLimit: 2048,
    },
    server: {
      port: 5111,
      strictPort: true,
      // With an empty origin the dev page calls its own origin; forward the API.
      proxy:
        command === "serve" && apiOrigin === "" ? { "/api": { target: devApiTarget, changeOrigin: true } } : undefined,
    },
    test: {
      include: [
        "core/**/*.test.{ts,tsx}",
        "modules/**/*.test.{ts,tsx}",
        "build/**/*.test.ts",
        "eslint-rules/**/*.test.js",
      ],
      environment: "node",
      // Date formatting is checked in a fixed zone east of UTC.
      env: { TZ: "Asia/Shanghai" },
      // The jsdom component tests take a few seconds on a loaded two-core
      // machine; the default 5 s limit made them fail for time, not behaviour.
      testTimeout: 30000,
    },
  };
});
