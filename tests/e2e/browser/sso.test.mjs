// Single sign-on end to end in Chromium: the sign-in page's provider button,
// the real server's authorise and callback steps, a stand-in provider that
// speaks the OAuth 2.0 code exchange on loopback, the result page's ticket
// exchange, and the shell.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { writeFile } from "node:fs/promises";
import http from "node:http";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { promisify } from "node:util";

import { launchBrowser, serverBinary, startServer } from "../lib/server.mjs";

const execFileAsync = promisify(execFile);

/** A provider stand-in: /authorize sends the browser back with a code; /token and /userinfo answer the server. */
function startProvider(emailOf) {
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, "http://127.0.0.1");
    if (url.pathname === "/authorize") {
      const back = new URL(url.searchParams.get("redirect_uri"));
      back.searchParams.set("code", "code-demo");
      back.searchParams.set("state", url.searchParams.get("state"));
      res.writeHead(302, { Location: back.toString() }).end();
    } else if (url.pathname === "/token" && req.method === "POST") {
      let body = "";
      req.on("data", (c) => (body += c));
      req.on("end", () => {
        const form = new URLSearchParams(body);
        const ok =
          form.get("client_secret") === "stand-in-secret" &&
          form.get("code") === "code-demo";
        res.writeHead(ok ? 200 : 400, { "Content-Type": "application/json" });
        res.end(
          JSON.stringify(
            ok
              ? { access_token: "provider-token" }
              : { error: "invalid_grant" },
          ),
        );
      });
    } else if (url.pathname === "/userinfo") {
      const ok = req.headers.authorization === "Bearer provider-token";
      res.writeHead(ok ? 200 : 401, { "Content-Type": "application/json" });
      res.end(JSON.stringify(ok ? { data: { email: emailOf() } } : {}));
    } else {
      res.writeHead(404).end();
    }
  });
  return new Promise((resolve) =>
    server.listen(0, "127.0.0.1", () =>
      resolve({ origin: `http://127.0.0.1:${server.address().port}`, server }),
    ),
  );
}

describe("single sign-on through a stand-in provider", () => {
  let srv, provider, browser;
  let email = "demo@demo-trading.example";

  before(async () => {
    srv = await startServer();
    provider = await startProvider(() => email);
    const secretFile = path.join(srv.dataDir, "sso-secret.txt");
    await writeFile(secretFile, "stand-in-secret\n", { mode: 0o600 });
    await execFileAsync(serverBinary(), [
      "sso-config",
      "--data",
      srv.dataDir,
      "--company",
      "Demo Trading",
      "--provider",
      "feishu",
      "--client-id",
      "stand-in-app",
      "--client-secret-file",
      secretFile,
      "--authorize-url",
      `${provider.origin}/authorize`,
      "--token-url",
      `${provider.origin}/token`,
      "--userinfo-url",
      `${provider.origin}/userinfo`,
    ]);
    browser = await launchBrowser();
  });

  after(async () => {
    await browser?.close();
    provider?.server.close();
    await srv?.stop();
  });

  async function clickFeishu(page) {
    await page.goto(`${srv.origin}/login`);
    await page.getByLabel("公司名称", { exact: true }).fill("Demo Trading");
    await page.getByRole("button", { name: "使用飞书登录" }).click();
  }

  test("an employee on the roster arrives in the shell", async () => {
    const page = await browser.newPage();
    await clickFeishu(page);
    // The result page stores the tokens, then loads "/" afresh.
    await page.waitForURL((url) => url.pathname === "/", { timeout: 20_000 });
    await page.getByTestId("shell").waitFor({ timeout: 20_000 });
    const tokens = await page.evaluate(() =>
      JSON.parse(sessionStorage.getItem("korvex_tokens") || "null"),
    );
    assert.ok(tokens?.accessToken, "tokens stored");
    await page.close();
  });

  test("an e-mail that is not on the roster shows the reason and the e-mail", async () => {
    email = "stranger@elsewhere.example";
    const page = await browser.newPage();
    await clickFeishu(page);
    await page
      .getByText("该邮箱未加入企业花名册", { exact: false })
      .waitFor({ timeout: 20_000 });
    assert.ok(await page.getByText("stranger@elsewhere.example").isVisible());
    assert.match(page.url(), /\/sso\/result\?ok=0&reason=not_found/);
    await page.close();
  });
});
