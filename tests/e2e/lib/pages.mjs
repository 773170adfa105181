// What the module browser tests share: one server and one browser per file,
// fresh signed-in sessions per test, opening a page from the rail, calling the
// API with a page's own session, and waiting for a message or a value.
import assert from "node:assert/strict";
import { mkdir } from "node:fs/promises";
import { after, afterEach, before, beforeEach } from "node:test";
import { artifactsDir, launchBrowser, signIn, startServer } from "./server.mjs";

/**
 * Starts the server and browser before the file's tests and closes them after.
 * Each test gets its own windows, signed in as the users (the first is "demo"
 * unless named) and closed after it, so no page state (open tabs, filters,
 * dialogs, page errors) passes from one test to the next; the server's data
 * does. With acceptDialogs, confirmations are answered yes. The returned object
 * fills in before each test: { server, browser, sessions: { [user]: session } }.
 */
export function signedInSuite({ users = ["demo"], acceptDialogs = false } = {}) {
  const suite = { server: null, browser: null, sessions: {} };
  before(async () => {
    suite.server = await startServer();
    suite.browser = await launchBrowser();
    await mkdir(artifactsDir, { recursive: true });
  });
  beforeEach(async () => {
    suite.sessions = {};
    for (const user of users) {
      const session = await signIn(suite.browser, suite.server, { user });
      if (acceptDialogs) {
        session.page.removeAllListeners("dialog");
        session.page.on("dialog", (d) => d.accept());
      }
      suite.sessions[user] = session;
    }
  });
  afterEach(async () => {
    for (const session of Object.values(suite.sessions)) await session.context.close();
    suite.sessions = {};
  });
  after(async () => {
    await suite.browser?.close();
    await suite.server?.stop();
  });
  return suite;
}

/** Opens a page from the rail: the group's button, then the item of its menu. */
export async function openFromRail(page, group, item) {
  const button = page.locator(`[data-group="${group}"]`);
  await button.click();
  if (item) {
    await button.hover();
    await page.getByRole("menuitem", { name: item, exact: true }).click();
  }
}

/** A call to the API with the page's own session: GET, or POST with a body. */
export function pageApi(page, apiPath, body) {
  return page.evaluate(
    async ({ apiPath, body }) => {
      const tokens = JSON.parse(sessionStorage.getItem("korvex_tokens"));
      const r = await fetch("/api/v1/" + apiPath, {
        method: body === undefined ? "GET" : "POST",
        headers: {
          Authorization: "Bearer " + tokens.accessToken,
          "X-Enterprise-Id": tokens.orgId,
          "Content-Type": "application/json",
        },
        body: body === undefined ? undefined : JSON.stringify(body),
      });
      return r.json();
    },
    { apiPath, body },
  );
}

/** Waits for a text (a toast, a message) to show. */
export async function waitForText(page, text) {
  await page.getByText(text, { exact: true }).first().waitFor();
}

/**
 * Waits until an input's value passes the check, for up to timeoutMs; fails
 * with the message and the last value seen otherwise.
 */
export async function waitForInputValue(locator, check, message, timeoutMs = 5000) {
  const deadline = Date.now() + timeoutMs;
  let value = await locator.inputValue();
  while (!check(value)) {
    if (Date.now() >= deadline) assert.fail(`${message} (value: ${JSON.stringify(value)})`);
    await new Promise((resolve) => setTimeout(resolve, 100));
    value = await locator.inputValue();
  }
  return value;
}
