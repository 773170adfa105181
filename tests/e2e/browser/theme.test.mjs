import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { launchBrowser, startServer } from "../lib/server.mjs";

let server;
let browser;

before(async () => {
  server = await startServer();
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await server?.stop();
});

async function openWith(pref) {
  const context = await browser.newContext({ colorScheme: "light" });
  if (pref) await context.addInitScript((p) => window.localStorage.setItem("korvex_theme_pref", p), pref);
  const page = await context.newPage();
  await page.goto(server.origin + "/");
  await page.getByRole("heading", { name: "Korvex Finance" }).waitFor();
  return { context, page };
}

const rootClasses = (page) =>
  page.evaluate(() => ["light", "dark"].filter((c) => document.documentElement.classList.contains(c)));

describe("theme preference", () => {
  test("auto follows the system's colour scheme without a reload", async () => {
    const { context, page } = await openWith(null);
    try {
      assert.deepEqual(await rootClasses(page), ["light"]);
      await page.emulateMedia({ colorScheme: "dark" });
      await page.waitForFunction(() => document.documentElement.classList.contains("dark"));
      assert.deepEqual(await rootClasses(page), ["dark"]);
      // the dark rule of the product theme is the one in force
      const action = await page.evaluate(() =>
        getComputedStyle(document.documentElement).getPropertyValue("--product-action").trim(),
      );
      assert.equal(action, "#D7BE8E");
    } finally {
      await context.close();
    }
  });

  test("an explicit light choice ignores the system", async () => {
    const { context, page } = await openWith("light");
    try {
      await page.emulateMedia({ colorScheme: "dark" });
      await page.waitForTimeout(200);
      assert.deepEqual(await rootClasses(page), ["light"]);
    } finally {
      await context.close();
    }
  });

  test("a change made in another window is taken over", async () => {
    const { context, page } = await openWith("light");
    try {
      const other = await context.newPage();
      await other.goto(server.origin + "/");
      await other.evaluate(() => window.localStorage.setItem("korvex_theme_pref", "dark"));
      await page.waitForFunction(() => document.documentElement.classList.contains("dark"));
    } finally {
      await context.close();
    }
  });
});
