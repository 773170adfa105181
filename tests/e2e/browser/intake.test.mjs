// Single sign-on results, launcher hand-offs and business links as the page
// takes them in. Where the desktop host would deliver them, a bridge speaking
// the host's page protocol (window.__korvexHost) is installed before the page
// loads; its session commands keep the record in the page's own memory.
import assert from "node:assert/strict";
import { mkdir } from "node:fs/promises";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { execFile } from "node:child_process";
import { promisify } from "node:util";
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

/** Installs a host bridge with the given start links and queues. */
function installHost(context, { links = null, ssoResults = [], handoffs = [], failClear = "", held = null } = {}) {
  return context.addInitScript(
    ({ links, ssoResults, handoffs, failClear, held }) => {
      const listeners = new Map();
      let record = held && !sessionStorage.getItem("held-taken") ? held : null;
      sessionStorage.setItem("held-taken", "1");
      const queues = { sso: [...ssoResults], handoff: [...handoffs] };
      const calls = [];
      window.__hostCalls = calls;
      window.__hostEmit = (name, payload) => (listeners.get(name) ?? new Set()).forEach((cb) => cb(payload, name));
      window.__korvexHost = {
        async invoke(command, args) {
          calls.push(command);
          switch (command) {
            case "get_launch_args":
              return ["/usr/bin/korvex-finance"];
            case "read_session_credential":
              return record;
            case "write_session_credential":
              record = { ...args, loggedOut: false, updatedAt: Date.now(), updatedBy: args.updatedBy };
              delete record.expectedSession;
              return null;
            case "clear_session_credential":
              if (failClear) throw failClear;
              record = { loggedOut: true, accessToken: "", refreshToken: "", scopes: [], userKey: "", updatedAt: 0 };
              return null;
            case "take_pending_sso_results":
              return queues.sso.splice(0);
            case "take_pending_launcher_handoffs":
              return queues.handoff.splice(0);
            default:
              throw `Command ${command} not found`;
          }
        },
        on(name, cb) {
          if (!listeners.has(name)) listeners.set(name, new Set());
          listeners.get(name).add(cb);
          return () => listeners.get(name).delete(cb);
        },
        getVersion: async () => "0.1.5",
        getCurrentLinks: async () => links,
        openExternal: async () => true,
        events: { deepLinks: "deep-link-opened" },
      };
    },
    { links, ssoResults, handoffs, failClear, held },
  );
}

async function issueTicket() {
  const res = await fetch(`${server.origin}/api/v1/auth/headless-login`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({ companyName: "Demo Trading", username: "demo", password: server.password, productId: "finance" }),
  });
  const tokens = await res.json();
  const issued = await fetch(`${server.origin}/api/v1/auth/launcher-handoff/issue`, {
    method: "POST",
    headers: { Authorization: `Bearer ${tokens.access_token}`, "X-Enterprise-Id": tokens.org_id },
  });
  return (await issued.json()).ticket;
}

async function signInOnPage(page) {
  await page.locator('input[name="company"]').fill("Demo Trading");
  await page.locator('input[name="username"]').fill("demo");
  await page.locator('input[name="password"]').fill(server.password);
  await page.locator('input[name="password"]').press("Enter");
  await page.getByTestId("shell").waitFor();
}

describe("single sign-on result page", () => {
  test("explains a refused sign-on by its reason, with the e-mail below", async () => {
    const context = await browser.newContext({ colorScheme: "dark" });
    const page = await context.newPage();
    try {
      await page.goto(`${server.origin}/sso/result?ok=0&reason=left&email=a%40demo.test`);
      await page.getByText("员工已离职,无权登录").waitFor();
      assert.ok(await page.getByText("a@demo.test").isVisible());
      await page.screenshot({ path: path.join(artifactsDir, "sso-result-error-dark.png") });
      await page.goto(`${server.origin}/sso/result?ok=1&reason=whatever`);
      await page.getByText("SSO 登录失败").waitFor();
      await page.getByRole("button", { name: "返回登录" }).click();
      await page.getByRole("heading", { name: "Korvex Finance" }).waitFor();
      assert.equal(new URL(page.url()).pathname, "/login");
    } finally {
      await context.close();
    }
  });

  test("a refused ticket shows the server's message; the same ticket twice is exchanged once", async () => {
    const context = await browser.newContext();
    await installHost(context, { ssoResults: ["ok=1&ticket=not-a-ticket&email=x%40y", "ok=1&ticket=not-a-ticket"] });
    const page = await context.newPage();
    const exchanges = [];
    page.on("request", (r) => r.url().endsWith("/auth/sso/exchange") && exchanges.push(r.postData()));
    try {
      await page.goto(`${server.origin}/`);
      const alert = page.getByRole("alert").filter({ hasText: /\S/ });
      await alert.first().waitFor();
      assert.equal(exchanges.length, 1);
      assert.deepEqual(JSON.parse(exchanges[0]), { ticket: "not-a-ticket", productId: "finance" });
      assert.notEqual((await alert.first().innerText()).trim(), "");
    } finally {
      await context.close();
    }
  });
});

describe("host intake", () => {
  test("a queued launcher hand-off signs the window in and is published to the host", async () => {
    const ticket = await issueTicket();
    const context = await browser.newContext();
    await installHost(context, { handoffs: [ticket] });
    const page = await context.newPage();
    try {
      await page.goto(`${server.origin}/`);
      await page.getByTestId("shell").waitFor();
      const calls = await page.evaluate(() => window.__hostCalls);
      assert.ok(calls.includes("take_pending_launcher_handoffs"));
      assert.ok(calls.includes("write_session_credential"), calls.join());
    } finally {
      await context.close();
    }
  });

  test("a business link that arrives while signed out opens as a tab right after sign-in", async () => {
    const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
    await installHost(context, { links: ["korvex-finance://business?view=profit&shopId=12&evil=1"] });
    const page = await context.newPage();
    try {
      await page.goto(`${server.origin}/`);
      await page.getByRole("heading", { name: "Korvex Finance" }).waitFor();
      await page.waitForFunction(() => sessionStorage.getItem("ops-business-destination") !== null);
      assert.equal(
        await page.evaluate(() => sessionStorage.getItem("ops-business-destination")),
        "/business?view=profit&shopId=12",
      );
      await signInOnPage(page);
      const tabs = page.getByRole("tablist", { name: "打开的功能页" }).getByRole("tab");
      await page.locator('[data-tab-path="/business?view=profit&shopId=12"]').waitFor();
      assert.deepEqual(await tabs.allInnerTexts(), ["总览", "业务详情"]);
      assert.equal(await page.evaluate(() => sessionStorage.getItem("ops-business-destination")), null);

      // a new link while signed in goes straight to a tab
      await page.evaluate(() =>
        window.__hostEmit("deep-link-opened", ["korvex-finance://business?view=costs&from=2026-01-01"]),
      );
      await page.locator('[data-tab-path="/business?view=costs&from=2026-01-01"]').waitFor();
    } finally {
      await context.close();
    }
  });

  test("an sso-result event shows the result page over the sign-in page", async () => {
    const context = await browser.newContext();
    await installHost(context);
    const page = await context.newPage();
    try {
      await page.goto(`${server.origin}/`);
      await page.getByRole("heading", { name: "Korvex Finance" }).waitFor();
      await page.evaluate(() => window.__hostEmit("sso-result", "ok=1&reason=linked&returnTo=%2F"));
      await page.getByText("飞书绑定成功").waitFor();
      await page.getByRole("button", { name: "返回" }).click();
      await page.getByRole("heading", { name: "Korvex Finance" }).waitFor();
    } finally {
      await context.close();
    }
  });

  test("a sign-out that the host refuses keeps the session and says why in an error toast", async () => {
    const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
    await installHost(context, { failClear: "session io: read-only file system" });
    const page = await context.newPage();
    try {
      await page.goto(`${server.origin}/`);
      await page.getByRole("heading", { name: "Korvex Finance" }).waitFor();
      await signInOnPage(page);
      await page.getByRole("button", { name: "用户菜单" }).click();
      await page.getByRole("menuitem", { name: "退出登录" }).click();
      await page.getByText("退出失败，请重试: session io: read-only file system").waitFor();
      await page.waitForTimeout(600); // the toast slides in
      await page.screenshot({ path: path.join(artifactsDir, "toast-signout-failed.png") });
      assert.ok(await page.getByTestId("shell").isVisible());
      assert.notEqual(await page.evaluate(() => sessionStorage.getItem("korvex_tokens")), null);
    } finally {
      await context.close();
    }
  });

  test("a host session of an account without this application's scope shows the blocked page", async () => {
    const password = "No-finance-1234";
    await run(serverBinary(), [
      "add-user", "--data", server.dataDir, "--company", "Demo Trading", "--user", "ops-only",
      "--password", password, "--scopes", "ops:read",
    ]);
    // another application of the family signed this account in and wrote the shared session
    const res = await fetch(`${server.origin}/api/v1/auth/headless-login`, {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ companyName: "Demo Trading", username: "ops-only", password, productId: "launcher" }),
    });
    assert.equal(res.status, 200);
    const t = await res.json();
    const sub = JSON.parse(Buffer.from(t.access_token.split(".")[1], "base64url").toString()).sub;
    const held = {
      loggedOut: false,
      accessToken: t.access_token,
      refreshToken: t.refresh_token,
      idToken: null,
      expiresAt: t.expires_at,
      orgId: t.org_id,
      userKey: `${sub}:${t.org_id}`,
      scopes: t.scopes ?? [],
      updatedBy: "launcher",
      updatedAt: 1,
    };
    const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
    await installHost(context, { held });
    const page = await context.newPage();
    try {
      await page.goto(`${server.origin}/`);
      await page.getByRole("heading", { name: "无法进入此应用" }).waitFor();
      assert.ok(await page.getByText("当前账号未获授权使用此应用，请联系管理员单独授权。").isVisible());
      await page.screenshot({ path: path.join(artifactsDir, "access-blocked.png") });
      await page.getByRole("button", { name: "退出当前账号" }).click();
      await page.waitForURL((url) => url.pathname === "/login");
      await page.getByRole("heading", { name: "Korvex Finance" }).waitFor();
      assert.equal(await page.evaluate(() => sessionStorage.getItem("korvex_tokens")), null);
    } finally {
      await context.close();
    }
  });
});
