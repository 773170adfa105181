// Browser-test harness: a real korvex-server on a fresh SQLite file seeded by
// the demo generator, serving the built client, and Debian's Chromium driven
// through playwright-core.
import { execFile, spawn } from "node:child_process";
import { randomBytes } from "node:crypto";
import { existsSync } from "node:fs";
import { mkdtemp, rm } from "node:fs/promises";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { promisify } from "node:util";
import { chromium } from "playwright-core";

const execFileAsync = promisify(execFile);

export const repoRoot = path.resolve(
  path.dirname(fileURLToPath(import.meta.url)),
  "../../..",
);

const LISTENING = /korvex-server listening on (http:\/\/127\.0\.0\.1:\d+)/;
const START_TIMEOUT_MS = 30_000;
const STOP_TIMEOUT_MS = 10_000;

export function serverBinary() {
  const buildDir = process.env.KORVEX_BUILD_DIR || path.join(repoRoot, "build");
  return path.join(buildDir, "server", "korvex-server");
}

export function clientDist() {
  return (
    process.env.KORVEX_CLIENT_DIST || path.join(repoRoot, "client", "dist")
  );
}

/**
 * Seeds a temporary data directory with the demo enterprise "Demo Trading"
 * (users "demo" and "reviewer", a random password) and starts `serve` on a free
 * loopback port with the built client as its static root.
 * Returns { origin, password, dataDir, stop, serverLog, apiFailures } (serverLog:
 * the tail of its log; apiFailures: every access-log line of an API call
 * answered 4xx or 5xx).
 */
export async function startServer({ staticDir = clientDist() } = {}) {
  const bin = serverBinary();
  if (!existsSync(bin))
    throw new Error(
      `korvex-server not found at ${bin} (build it, or set KORVEX_BUILD_DIR)`,
    );
  if (!existsSync(path.join(staticDir, "index.html"))) {
    throw new Error(
      `no built client in ${staticDir} (run: npm --prefix client run build)`,
    );
  }

  const dataDir = await mkdtemp(path.join(os.tmpdir(), "korvex-e2e-"));
  const password = `E2e-${randomBytes(12).toString("base64url")}`;
  try {
    await execFileAsync(
      bin,
      ["demo", "--data", dataDir, "--password", password],
      { timeout: 120_000 },
    );
  } catch (err) {
    await rm(dataDir, { recursive: true, force: true });
    throw new Error(`korvex-server demo failed: ${err.stderr || err.message}`);
  }

  const child = spawn(
    bin,
    [
      "serve",
      "--data",
      dataDir,
      "--listen",
      "127.0.0.1:0",
      "--static",
      staticDir,
    ],
    {
      stdio: ["ignore", "pipe", "pipe"],
    },
  );
  let stderr = "";
  let partial = "";
  const apiFailures = [];
  child.stderr.setEncoding("utf8");
  child.stderr.on("data", (chunk) => {
    // keep the tail for diagnostics; never let the pipe fill up
    stderr = (stderr + chunk).slice(-16_384);
    // and every refused or failed API call of the access log
    const lines = (partial + chunk).split("\n");
    partial = lines.pop();
    for (const line of lines)
      if (/ \/api\/v1\/\S+ [45]\d\d /.test(line)) apiFailures.push(line);
    if (process.env.KORVEX_E2E_SERVER_LOG) process.stderr.write(chunk);
  });
  const exited = new Promise((resolve) =>
    child.once("exit", (code, signal) => resolve({ code, signal })),
  );

  let origin;
  try {
    origin = await new Promise((resolve, reject) => {
      let buffered = "";
      const timer = setTimeout(
        () =>
          reject(
            new Error(
              `korvex-server did not start in ${START_TIMEOUT_MS} ms\n${stderr}`,
            ),
          ),
        START_TIMEOUT_MS,
      );
      child.stdout.setEncoding("utf8");
      child.stdout.on("data", (chunk) => {
        if (origin) return;
        buffered += chunk;
        const m = LISTENING.exec(buffered);
        if (m) {
          clearTimeout(timer);
          resolve(m[1]);
        }
      });
      exited.then(({ code, signal }) => {
        clearTimeout(timer);
        reject(
          new Error(
            `korvex-server exited (code ${code}, signal ${signal}) before listening\n${stderr}`,
          ),
        );
      });
    });
  } catch (err) {
    child.kill("SIGKILL");
    await exited;
    await rm(dataDir, { recursive: true, force: true });
    throw err;
  }

  let stopped = false;
  async function stop() {
    if (stopped) return;
    stopped = true;
    if (child.exitCode === null && child.signalCode === null) {
      child.kill("SIGTERM");
      const timer = setTimeout(() => child.kill("SIGKILL"), STOP_TIMEOUT_MS);
      await exited;
      clearTimeout(timer);
    }
    await rm(dataDir, { recursive: true, force: true });
  }

  return {
    origin,
    password,
    dataDir,
    stop,
    serverLog: () => stderr,
    apiFailures: () => [...apiFailures],
  };
}

export const CHROMIUM_ARGS = [
  "--headless",
  "--no-sandbox",
  "--disable-gpu",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
  "--disable-quic",
  "--no-first-run",
];

/** Debian's Chromium (never a downloaded browser). */
export function launchBrowser(options = {}) {
  return chromium.launch({
    executablePath: process.env.KORVEX_CHROMIUM || "/usr/bin/chromium",
    headless: true,
    args: CHROMIUM_ARGS,
    ...options,
  });
}

/** Where tests leave screenshots (ignored by git). */
export const artifactsDir = path.join(repoRoot, "tests", "e2e", "artifacts");

/**
 * A new browser context signed in through the sign-in page of `server`
 * (company "Demo Trading"). lang/theme preset the stored preferences.
 * Returns { context, page, errors } (errors: uncaught page errors).
 */
export async function signIn(
  browser,
  server,
  { lang, theme, user = "demo", viewport = { width: 1360, height: 820 } } = {},
) {
  const context = await browser.newContext({ viewport, colorScheme: "light" });
  await context.addInitScript(
    ({ lang, theme }) => {
      if (sessionStorage.getItem("seeded")) return;
      sessionStorage.setItem("seeded", "1");
      if (lang) localStorage.setItem("korvex_finance_lang", lang);
      if (theme) localStorage.setItem("korvex_theme_pref", theme);
    },
    { lang, theme },
  );
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (err) => errors.push(err.message));
  page.on("dialog", (d) => d.dismiss());
  await page.goto(server.origin + "/");
  await page.locator('input[name="company"]').fill("Demo Trading");
  await page.locator('input[name="username"]').fill(user);
  await page.locator('input[name="password"]').fill(server.password);
  await page.locator('input[name="password"]').press("Enter");
  await page.getByTestId("shell").waitFor();
  return { context, page, errors };
}
