import assert from "node:assert/strict";
import { mkdir } from "node:fs/promises";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { artifactsDir, launchBrowser, startServer } from "../lib/server.mjs";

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

async function openLogin(lang) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 }, locale: "zh-CN" });
  if (lang) {
    await context.addInitScript((lng) => window.localStorage.setItem("korvex_finance_lang", lng), lang);
  }
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (err) => errors.push(err.message));
  await page.goto(server.origin + "/");
  await page.getByRole("heading", { name: "Korvex Finance" }).waitFor();
  return { context, page, errors };
}

describe("sign-in page", () => {
  test("renders its fields, button and provider buttons in Chinese", async () => {
    const { context, page, errors } = await openLogin();
    try {
      await page.getByText("多账户结算 · 现金流 · 财务核算").waitFor();
      for (const label of ["公司名称", "用户名", "密码"]) {
        assert.ok(await page.getByLabel(label, { exact: true }).isVisible(), `field ${label}`);
      }
      const submit = page.getByRole("button", { name: "登录", exact: true });
      assert.ok(await submit.isVisible());
      assert.ok(await submit.isDisabled(), "disabled while fields are empty");
      for (const title of ["使用飞书登录", "使用钉钉登录", "使用企业微信登录"]) {
        assert.ok(await page.getByRole("button", { name: title }).isVisible(), title);
      }
      assert.ok(await page.getByText("您的数据受 AES-256 加密保护").isVisible());
      assert.equal(await page.evaluate(() => document.documentElement.getAttribute("data-korvex-theme")), "finance");
      assert.equal(await page.evaluate(() => document.querySelectorAll("#korvex-product-theme").length), 1);
      assert.equal(await page.evaluate(() => !!document.getElementById("korvex-auth-loginpage-style")), true);

      await page.getByLabel("公司名称", { exact: true }).fill("Demo Trading");
      await page.getByLabel("用户名", { exact: true }).fill("demo");
      await page.getByLabel("密码", { exact: true }).fill("x");
      assert.ok(await submit.isEnabled(), "enabled once all fields are filled");

      await page.getByLabel("密码", { exact: true }).fill("");
      await page.waitForTimeout(300); // let HeroUI's focus and label transitions settle
      await page.screenshot({ path: path.join(artifactsDir, "signin.png") });
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });

  test("en-US shows the namespace's English texts and the fixed Chinese defaults", async () => {
    const { context, page } = await openLogin("en-US");
    try {
      await page.getByText("Multi-Account Settlement · Cash Flow · Accounting").waitFor();
      assert.ok(await page.getByLabel("Company", { exact: true }).isVisible());
      assert.ok(await page.getByPlaceholder("Enter username").isVisible());
      // keys the namespace does not ship show their fixed Chinese text in every language
      assert.ok(await page.getByRole("button", { name: "登录", exact: true }).isVisible());
      assert.ok(await page.getByText("使用第三方账号登录").isVisible());
    } finally {
      await context.close();
    }
  });

  test("remembers companies: fills the latest, lists all on focus, removes one with ×", async () => {
    const history = {
      records: [
        { company: "Demo Trading", username: "demo" },
        { company: "Other Co", username: "bob" },
      ],
      savedPasswords: { "Other Co::bob": "AAAA", "Other Co::amy": "BBBB" },
    };
    const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
    await context.addInitScript((h) => {
      if (!sessionStorage.getItem("seeded")) {
        localStorage.setItem("korvex_login_history", JSON.stringify(h));
        sessionStorage.setItem("seeded", "1");
      }
    }, history);
    const page = await context.newPage();
    try {
      await page.goto(server.origin + "/");
      const company = page.getByRole("combobox", { name: "公司名称" });
      await company.waitFor();
      assert.equal(await company.inputValue(), "Demo Trading");
      assert.equal(await page.getByLabel("用户名", { exact: true }).inputValue(), "demo");
      assert.equal(await page.getByLabel("密码", { exact: true }).inputValue(), "");

      await company.click();
      const options = page.getByRole("option");
      await options.nth(1).waitFor();
      assert.deepEqual(await options.allTextContents(), ["Demo Trading×", "Other Co×"]);
      await page.screenshot({ path: path.join(artifactsDir, "signin-history.png") });

      await page.getByRole("button", { name: "× Other Co" }).click();
      await page.waitForFunction(() => !localStorage.getItem("korvex_login_history").includes("Other Co"));
      const stored = await page.evaluate(() => JSON.parse(localStorage.getItem("korvex_login_history")));
      assert.deepEqual(stored, { records: [{ company: "Demo Trading", username: "demo" }], savedPasswords: {} });
      await page.screenshot({ path: path.join(artifactsDir, "signin-history-removed.png") });
      await page.keyboard.press("Escape");
      assert.equal(await company.inputValue(), "Demo Trading");

      await page.getByRole("button", { name: "清除本设备登录历史" }).click();
      assert.equal(await page.evaluate(() => localStorage.getItem("korvex_login_history")), null);
      await page.getByLabel("公司名称", { exact: true }).waitFor();
      assert.equal(await page.getByLabel("公司名称", { exact: true }).inputValue(), "");
    } finally {
      await context.close();
    }
  });

  test("reaches the real server: health from the database", async () => {
    const { context, page } = await openLogin();
    try {
      const health = await page.evaluate(async () => {
        const res = await fetch("/api/v1/health", { headers: { Accept: "application/json" } });
        return { status: res.status, type: res.headers.get("content-type"), body: await res.json() };
      });
      assert.equal(health.status, 200);
      assert.match(health.type, /application\/json/);
      assert.equal(health.body.status, "ok");
      assert.ok(Number.isInteger(health.body.schemaVersion) && health.body.schemaVersion >= 1, "schemaVersion");
      assert.equal(health.body.enterprises, undefined, "the enterprise count is not public");
    } finally {
      await context.close();
    }
  });

  test("a refused sign-in shows the server's message under the password", async () => {
    const { context, page } = await openLogin();
    try {
      await page.getByLabel("公司名称", { exact: true }).fill("Demo Trading");
      await page.getByLabel("用户名", { exact: true }).fill("demo");
      await page.getByLabel("密码", { exact: true }).fill("wrong-" + server.password);
      const [response] = await Promise.all([
        page.waitForResponse((r) => r.url().endsWith("/api/v1/auth/headless-login")),
        page.getByRole("button", { name: "登录", exact: true }).click(),
      ]);
      assert.equal(response.status(), 401);
      const body = await response.json();
      const line = page.getByTestId("login-error").first();
      await line.filter({ hasText: /\S/ }).waitFor();
      assert.equal((await line.textContent()).trim(), body.message || "登录失败，请检查公司名称、用户名和密码");
    } finally {
      await context.close();
    }
  });

  test("the demo user's password is accepted by the server", async () => {
    const { context, page } = await openLogin();
    try {
      await page.getByLabel("公司名称", { exact: true }).fill("Demo Trading");
      await page.getByLabel("用户名", { exact: true }).fill("demo");
      await page.getByLabel("密码", { exact: true }).fill(server.password);
      const [response] = await Promise.all([
        page.waitForResponse((r) => r.url().endsWith("/api/v1/auth/headless-login")),
        page.getByLabel("密码", { exact: true }).press("Enter"),
      ]);
      assert.equal(response.status(), 200);
      const body = await response.json();
      assert.equal(typeof body.access_token, "string");
      assert.ok(body.expires_in > 0);
      assert.equal(await page.evaluate(() => localStorage.getItem("company_name")), "Demo Trading");
    } finally {
      await context.close();
    }
  });
});
