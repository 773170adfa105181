import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { mkdir } from "node:fs/promises";
import path from "node:path";
import { promisify } from "node:util";
import { after, before, describe, test } from "node:test";
import { artifactsDir, launchBrowser, serverBinary, startServer } from "../lib/server.mjs";

const run = promisify(execFile);

let server;
let browser;

before(async () => {
  server = await startServer();
  browser = await launchBrowser();
  await mkdir(artifactsDir, { recursive: true });
});

after(async () => {
  await browser?.close();
  await server?.stop();
});

/** Raises a notification on the server, as an operator or another service would. */
function notify({ title, body, severity, category, link }) {
  const args = ["notify", "--data", server.dataDir, "--company", "Demo Trading", "--user", "demo"];
  args.push("--title", title, "--body", body);
  if (severity) args.push("--severity", severity);
  if (category) args.push("--category", category);
  if (link) args.push("--link", link);
  return run(serverBinary(), args, { timeout: 30_000 });
}

/**
 * Counts what the page's event streams receive: the server sends the unread
 * count as a stream's first message once it has registered the stream, so a
 * first message means that notifications raised from now on arrive by it.
 */
function watchStreams() {
  const Native = window.EventSource;
  window.__streamMessages = 0;
  window.__streamUnread = undefined;
  window.EventSource = class extends Native {
    constructor(...args) {
      super(...args);
      this.addEventListener("message", (e) => {
        window.__streamMessages += 1;
        try {
          const msg = JSON.parse(e.data);
          if (msg.kind === "unread") window.__streamUnread = msg.payload.count;
        } catch {
          // not ours to judge
        }
      });
    }
  };
}

async function signIn(theme) {
  const context = await browser.newContext({ viewport: { width: 1360, height: 820 } });
  await context.addInitScript(watchStreams);
  if (theme) await context.addInitScript((t) => localStorage.setItem("korvex_theme_pref", t), theme);
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (err) => errors.push(err.message));
  page.on("dialog", (d) => d.dismiss());
  await page.goto(server.origin + "/");
  await page.locator('input[name="company"]').fill("Demo Trading");
  await page.locator('input[name="username"]').fill("demo");
  await page.locator('input[name="password"]').fill(server.password);
  await page.locator('input[name="password"]').press("Enter");
  await page.getByTestId("shell").waitFor();
  // the bell opens its stream when the shell starts; wait until the server holds it
  await page.waitForFunction(() => window.__streamMessages > 0, null, { timeout: 15_000 });
  return { context, page, errors };
}

const badge = (page) => page.getByTestId("unread-badge");

describe("notifications", () => {
  test("a notification raised on the server arrives by the stream as one row and one card", async () => {
    const { context, page, errors } = await signIn();
    try {
      // the unread count that the stream started with, once the badge shows it
      const before = await page.evaluate(() => window.__streamUnread);
      assert.equal(typeof before, "number");
      await page.waitForFunction(
        (n) => Number(document.querySelector('[data-testid="unread-badge"]')?.textContent ?? 0) === n,
        before,
        { timeout: 10_000 },
      );
      // count every pop-up card that appears from now on
      await page.evaluate(() => {
        window.__cards = [];
        new MutationObserver((records) => {
          for (const r of records) {
            for (const node of r.addedNodes) {
              if (node.nodeType === 1 && node.matches?.('[data-testid="notification-card"]')) {
                window.__cards.push(node.textContent);
              }
            }
          }
        }).observe(document.body, { childList: true, subtree: true });
      });

      await notify({
        title: "结算差异待核对",
        body: "亚马逊美国站 3 笔结算金额与银行流水不一致",
        severity: "warning",
        category: "finance",
        link: "/funds/journal",
      });
      const card = page.getByTestId("notification-card");
      await card.waitFor({ timeout: 15_000 });
      assert.match(await card.innerText(), /结算差异待核对/);
      await page.waitForFunction(
        (n) => Number(document.querySelector('[data-testid="unread-badge"]')?.textContent ?? 0) === n + 1,
        before,
        { timeout: 10_000 },
      );
      await page.screenshot({ path: path.join(artifactsDir, "notification-card.png") });

      // the bell's panel: one row for it, under the alerts tab
      await card.waitFor({ state: "detached", timeout: 10_000 });
      await page.getByRole("button", { name: "消息", exact: true }).click();
      await page.getByRole("tab", { name: "预警" }).click();
      const rows = page.locator('[data-notification-id]').filter({ hasText: "结算差异待核对" });
      await rows.first().waitFor();
      assert.equal(await rows.count(), 1);
      assert.match(await rows.first().innerText(), /财务/);
      // the row the panel loaded and the one the stream brought are one; one card was shown
      assert.equal((await page.evaluate(() => window.__cards)).length, 1);
      await page.screenshot({ path: path.join(artifactsDir, "notification-panel.png") });

      // clicking the row marks it read and opens the centre at it; "前往处理" opens its link as a tab
      await rows.first().click();
      const detail = page.getByTestId("notification-detail");
      await detail.waitFor();
      assert.match(await detail.innerText(), /亚马逊美国站 3 笔结算金额与银行流水不一致/);
      await page.screenshot({ path: path.join(artifactsDir, "notification-centre.png") });
      await page.getByRole("button", { name: "前往处理" }).click();
      await page.getByRole("heading", { name: "资金流水" }).waitFor();
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });

  test("the centre marks all read and clears the list", async () => {
    const { context, page } = await signIn("dark");
    try {
      await notify({ title: "期间结账提醒", body: "2026-04 期间尚未结账" });
      await page.getByTestId("notification-card").waitFor({ timeout: 15_000 });
      await page.getByRole("button", { name: "消息", exact: true }).click();
      await page.getByRole("button", { name: "查看全部 →" }).click();
      const dialog = page.getByRole("dialog");
      await dialog.getByText("期间结账提醒").first().waitFor();
      await dialog.getByRole("button", { name: "全部已读" }).click();
      await dialog.getByText("已全部读完").waitFor();
      assert.equal(await badge(page).count(), 0);
      await page.screenshot({ path: path.join(artifactsDir, "notification-centre-dark.png") });
      await dialog.getByRole("button", { name: "清空" }).click();
      await dialog.getByText("暂无消息").waitFor();
      const left = await page.evaluate(async () => {
        const t = JSON.parse(sessionStorage.getItem("korvex_tokens"));
        const res = await fetch("/api/v1/notifications?limit=100", {
          headers: { Authorization: `Bearer ${t.accessToken}`, "X-Enterprise-Id": t.orgId },
        });
        return (await res.json()).data.length;
      });
      assert.equal(left, 0);
    } finally {
      await context.close();
    }
  });
});
