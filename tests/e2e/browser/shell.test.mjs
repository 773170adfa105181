import assert from "node:assert/strict";
import { mkdir } from "node:fs/promises";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import {
  artifactsDir,
  launchBrowser,
  signIn,
  startServer,
} from "../lib/server.mjs";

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

/** A new window signed in as the demo user through the sign-in page. */
const signedIn = (options) => signIn(browser, server, options);

const tabTitles = (page) =>
  page
    .getByRole("tablist", { name: "打开的功能页" })
    .getByRole("tab")
    .allInnerTexts();

describe("signed-in shell", () => {
  test("signs in, opens and closes tabs, keeps pages alive, signs out", async () => {
    const { context, page, errors } = await signedIn();
    try {
      assert.deepEqual(await tabTitles(page), ["总览"]);
      assert.equal(
        await page.evaluate(
          () =>
            JSON.parse(sessionStorage.getItem("korvex_tokens")).orgId !== "",
        ),
        true,
      );
      assert.equal(
        await page.evaluate(() =>
          sessionStorage.getItem("korvex_display_name"),
        ),
        "Demo Trading · demo",
      );
      assert.ok(await page.getByRole("heading", { name: "总览" }).isVisible());

      // a group button opens its first item; its hover menu lists the rest
      await page.locator('[data-group="funds"]').click();
      await page.getByRole("heading", { name: "资金流水" }).waitFor();
      await page.getByRole("menuitem", { name: "资金账户" }).click();
      await page.getByRole("heading", { name: "资金账户" }).waitFor();
      assert.deepEqual(await tabTitles(page), ["总览", "资金流水", "资金账户"]);
      assert.deepEqual(
        await page
          .getByRole("list", { name: "面包屑导航" })
          .locator("li")
          .allInnerTexts(),
        ["资金", "/\n资金账户"],
      );

      // the same path again activates its tab; other tabs stay mounted, hidden
      await page.locator('[data-group="funds"]').click();
      assert.deepEqual(await tabTitles(page), ["总览", "资金流水", "资金账户"]);
      assert.equal(await page.locator("section[role=tabpanel]").count(), 3);
      assert.equal(
        await page.locator("section[role=tabpanel]:visible").count(),
        1,
      );

      await page.getByRole("button", { name: "关闭 资金流水" }).click();
      assert.deepEqual(await tabTitles(page), ["总览", "资金账户"]);
      await page.screenshot({
        path: path.join(artifactsDir, "shell-light-zh.png"),
      });

      // sign out from the avatar menu: back at the sign-in page, stores cleared
      await page.getByRole("button", { name: "用户菜单" }).click();
      await page.getByRole("menuitem", { name: "退出登录" }).click();
      await page.getByRole("heading", { name: "Korvex Finance" }).waitFor();
      assert.equal(new URL(page.url()).pathname, "/login");
      assert.equal(
        await page.evaluate(() => sessionStorage.getItem("korvex_tokens")),
        null,
      );
      assert.equal(
        await page.evaluate(() => localStorage.getItem("refresh_token")),
        null,
      );
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });

  test("switches language and theme in place", async () => {
    const { context, page } = await signedIn({ theme: "dark" });
    try {
      assert.equal(
        await page.evaluate(() =>
          document.documentElement.classList.contains("dark"),
        ),
        true,
      );
      await page.getByRole("button", { name: "用户菜单" }).click();
      await page.getByRole("menuitem", { name: "切换语言 (中 / EN)" }).click();
      await page.getByRole("heading", { name: "Overview" }).waitFor();
      assert.equal(
        await page.evaluate(() => localStorage.getItem("korvex_finance_lang")),
        "en-US",
      );
      await page.locator('[data-group="ledger"]').click();
      await page.getByRole("heading", { name: "General Ledger" }).waitFor();
      assert.deepEqual(await tabTitles(page), ["Overview", "General Ledger"]);
      await page.waitForTimeout(300);
      await page.screenshot({
        path: path.join(artifactsDir, "shell-dark-en.png"),
      });

      await page.getByRole("radio", { name: "浅色" }).click();
      assert.equal(
        await page.evaluate(() =>
          document.documentElement.classList.contains("light"),
        ),
        true,
      );
      assert.equal(
        await page.evaluate(() => localStorage.getItem("korvex_theme_pref")),
        "light",
      );
    } finally {
      await context.close();
    }
  });

  test("a reload keeps the session and starts the tabs afresh", async () => {
    const { context, page } = await signedIn();
    try {
      await page.locator('[data-group="code"]').click();
      await page.getByRole("heading", { name: "编码规则" }).waitFor();
      await page.reload();
      await page.getByTestId("shell").waitFor();
      assert.deepEqual(await tabTitles(page), ["总览"]);
    } finally {
      await context.close();
    }
  });

  test("a new window of the same profile renews the session from the stored refresh token", async () => {
    const { context, page } = await signedIn();
    try {
      const before = await page.evaluate(() =>
        localStorage.getItem("refresh_token"),
      );
      const second = await context.newPage();
      const [refresh] = await Promise.all([
        second.waitForResponse((r) => r.url().endsWith("/api/v1/auth/refresh")),
        second.goto(server.origin + "/"),
      ]);
      assert.equal(refresh.status(), 200);
      await second.getByTestId("shell").waitFor();
      const after = await second.evaluate(() =>
        localStorage.getItem("refresh_token"),
      );
      assert.notEqual(after, before, "the refresh token was rotated");
      assert.equal(
        JSON.parse(refresh.request().postData()).refreshToken,
        before,
      );
    } finally {
      await context.close();
    }
  });

  test("a hand-off ticket in the address signs the window in", async () => {
    const { context, page } = await signedIn();
    const ticket = await page.evaluate(async () => {
      const t = JSON.parse(sessionStorage.getItem("korvex_tokens"));
      const res = await fetch("/api/v1/auth/launcher-handoff/issue", {
        method: "POST",
        headers: {
          Authorization: `Bearer ${t.accessToken}`,
          "X-Enterprise-Id": t.orgId,
        },
      });
      return (await res.json()).ticket;
    });
    await context.close();
    const fresh = await browser.newContext();
    const other = await fresh.newPage();
    try {
      await other.goto(`${server.origin}/?handoff=${ticket}`);
      await other.getByTestId("shell").waitFor();
      assert.equal(new URL(other.url()).search, "");
      assert.equal(
        await other.evaluate(
          () =>
            JSON.parse(sessionStorage.getItem("korvex_tokens")).orgId !== "",
        ),
        true,
      );
    } finally {
      await fresh.close();
    }
  });

  test("the warehouse list that the warehouse picker reads has its fields", async () => {
    const { context, page } = await signedIn();
    try {
      const list = await page.evaluate(async () => {
        const t = JSON.parse(sessionStorage.getItem("korvex_tokens"));
        const res = await fetch(
          "/api/v1/supply/warehouse/getlist?warehouseType=self",
          {
            headers: {
              Authorization: `Bearer ${t.accessToken}`,
              "X-Enterprise-Id": t.orgId,
            },
          },
        );
        return res.json();
      });
      const rows = Array.isArray(list)
        ? list
        : (list.rows ?? list.data ?? list.list ?? list.items);
      assert.ok(rows.length > 0, "the demo enterprise has own warehouses");
      for (const w of rows) {
        assert.ok(
          w.id !== undefined &&
            typeof w.name === "string" &&
            typeof w.code === "string",
          JSON.stringify(w),
        );
      }
    } finally {
      await context.close();
    }
  });

  test("personal settings show the account and switch the language; the avatar dialog takes a small picture", async () => {
    const { context, page, errors } = await signedIn({ theme: "dark" });
    try {
      await page.getByRole("button", { name: "用户菜单" }).click();
      await page.getByRole("menuitem", { name: "个人设置" }).click();
      await page.getByRole("heading", { name: "个人设置" }).waitFor();
      assert.ok(await page.getByText("已登录").isVisible());
      assert.ok(
        await page.getByText("Demo Trading", { exact: true }).isVisible(),
        "enterprise name from the token",
      );
      assert.ok(await page.getByText("launcher:finance:read").isVisible());
      await page.screenshot({
        path: path.join(artifactsDir, "personal-settings-dark-zh.png"),
      });

      await page.getByRole("tab", { name: "English" }).click();
      await page.getByRole("heading", { name: "Personal Settings" }).waitFor();
      assert.equal(
        await page.evaluate(() => localStorage.getItem("korvex_finance_lang")),
        "en-US",
      );
      await page.getByRole("radio", { name: "浅色" }).click();
      await page.waitForTimeout(300);
      await page.screenshot({
        path: path.join(artifactsDir, "personal-settings-light-en.png"),
      });

      // upload: a 3 MB picture is not taken, a small PNG is saved
      await page.getByRole("button", { name: "用户菜单" }).click();
      await page.getByRole("menuitem", { name: "更换头像" }).click();
      const dialog = page.getByRole("dialog");
      await dialog.getByRole("tab", { name: "上传图片" }).click();
      const save = dialog.getByRole("button", { name: "保存" });
      const big = Buffer.alloc(3 * 1024 * 1024, 1);
      await dialog
        .getByTestId("avatar-file")
        .setInputFiles({ name: "big.png", mimeType: "image/png", buffer: big });
      assert.ok(await save.isDisabled(), "a 3 MB file is ignored");
      const png = Buffer.from(
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==",
        "base64",
      );
      await dialog
        .getByTestId("avatar-file")
        .setInputFiles({ name: "me.png", mimeType: "image/png", buffer: png });
      await page.screenshot({
        path: path.join(artifactsDir, "avatar-dialog.png"),
      });
      const [reply] = await Promise.all([
        page.waitForResponse((r) =>
          r.url().endsWith("/api/v1/users/me/avatar"),
        ),
        save.click(),
      ]);
      assert.equal(reply.status(), 200);
      const { avatarUrl } = await reply.json();
      await dialog.waitFor({ state: "detached" });
      await page.locator(`img[src="${avatarUrl}"]`).first().waitFor();
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });
});
