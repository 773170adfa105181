// What the module browser tests share: one server, one browser and signed-in
// sessions per file, opening a page from the rail, calling the API with a
// page's own session, and waiting for a message.
import { mkdir } from "node:fs/promises";
import { after, before } from "node:test";
import { artifactsDir, launchBrowser, signIn, startServer } from "./server.mjs";

/**
 * Starts the server and browser before the file's tests and signs the users
 * in (the first is "demo" unless named); closes everything after them. With
 * acceptDialogs, confirmations are answered yes. The returned object fills in
 * before the tests run: { server, browser, sessions: { [user]: session } }.
 */
export function signedInSuite({ users = ["demo"], acceptDialogs = false } = {}) {
  const suite = { server: null, browser: null, sessions: {} };
  before(async () => {
    suite.server = await startServer();
    suite.browser = await launchBrowser();
    await mkdir(artifactsDir, { recursive: true });
    for (const user of users) {
      const session = await signIn(suite.browser, suite.server, { user });
      if (acceptDialogs) {
        session.page.removeAllListeners("dialog");
        session.page.on("dialog", (d) => d.accept());
      }
      suite.sessions[user] = session;
    }
  });
  after(async () => {
    for (const session of Object.values(suite.sessions)) await session.context.close();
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
