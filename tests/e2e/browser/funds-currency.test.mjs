// Fund accounts in several currencies against the real server: a USD account
// created, a USD receipt confirmed into it, and the total card keeping CNY and
// USD apart (one line per currency, never one sum).
import assert from "node:assert/strict";
import path from "node:path";
import { describe, test } from "node:test";
import { artifactsDir } from "../lib/server.mjs";
import {
  openFromRail,
  pageApi,
  signedInSuite,
  waitForText,
} from "../lib/pages.mjs";

const suite = signedInSuite({ acceptDialogs: true });
const toast = waitForText;

const card = (page, name) =>
  page.locator(`[data-testid="account-card"][data-account-name="${name}"]`);
const totalLine = (page, currency) =>
  page.locator(`[data-testid="total-line"][data-currency="${currency}"]`);

/** The sum of the balances of one currency, exact in cents, as the card writes it. */
function written(accounts, currency, symbol) {
  const cents = accounts
    .filter((a) => a.currency === currency)
    .reduce((s, a) => s + BigInt(Math.round(Number(a.balance) * 100)), 0n);
  const abs = cents < 0n ? -cents : cents;
  const units = (abs / 100n).toString().replace(/\B(?=(\d{3})+(?!\d))/g, ",");
  const text = `${symbol}${units}.${(abs % 100n).toString().padStart(2, "0")}`;
  return cents < 0n ? `(${text})` : text;
}

describe("funds in several currencies", () => {
  test("a USD account takes a USD receipt; the total card shows CNY and USD apart", async () => {
    const { page, errors } = suite.sessions.demo;
    const name = "浏览器美元账户";
    await openFromRail(page, "funds", "资金账户");
    await page.getByRole("heading", { name: "资金账户" }).waitFor();

    await page.getByTestId("add-account").click();
    const form = page.getByRole("dialog");
    await form.getByLabel("名称").fill(name);
    await form.getByRole("button", { name: /币种/ }).click();
    await page.getByRole("option", { name: "USD ($)" }).click();
    await form.getByRole("button", { name: "确定" }).click();
    await toast(page, "添加成功");
    const usd = card(page, name);
    await usd
      .getByTestId("account-balance")
      .filter({ hasText: "$0.00" })
      .waitFor();
    const created = (
      await pageApi(page, "finance/erp/account/getAccountAll")
    ).find((a) => a.name === name);
    assert.equal(created.currency, "USD");

    // Closed, so that it opens afresh (with the new balance) after the receipt.
    await page.getByRole("button", { name: "关闭 资金账户" }).click();

    await openFromRail(page, "funds", "收款单");
    await page.getByRole("heading", { name: "收款单" }).waitFor();
    await page.getByRole("button", { name: "新建收款" }).click();
    const receipt = page.getByRole("dialog");
    await receipt.getByRole("button", { name: /收款账户/ }).click();
    await page.getByRole("option", { name: `${name} · USD` }).click();
    // The account decides the currency.
    await receipt
      .getByRole("button", { name: /币种/ })
      .filter({ hasText: "USD" })
      .waitFor();
    await receipt.getByLabel("金额").fill("1234.5");
    await receipt.getByRole("button", { name: "确定" }).click();
    await toast(page, "收款单已创建！");
    const row = page.getByRole("row").filter({ hasText: name }).first();
    await row.getByText("$1,234.50").waitFor();
    await row.getByRole("button", { name: "确认", exact: true }).click();
    await toast(page, "收款单已确认！");
    await row.getByText("已确认").waitFor();

    await openFromRail(page, "funds", "资金账户");
    await page.getByRole("heading", { name: "资金账户" }).waitFor();
    await usd
      .getByTestId("account-balance")
      .filter({ hasText: "$1,234.50" })
      .waitFor();

    const accounts = await pageApi(page, "finance/erp/account/getAccountAll");
    assert.ok(accounts.some((a) => a.currency === "CNY"));
    await totalLine(page, "CNY")
      .filter({ hasText: written(accounts, "CNY", "¥") })
      .waitFor();
    await totalLine(page, "USD")
      .filter({ hasText: written(accounts, "USD", "$") })
      .waitFor();
    const currencies = [...new Set(accounts.map((a) => a.currency))];
    assert.equal(
      await page.getByTestId("total-line").count(),
      currencies.length,
      "one line per currency",
    );
    await page.screenshot({
      path: path.join(artifactsDir, "funds-currency-accounts.png"),
      fullPage: true,
    });
    assert.deepEqual(errors, []);
  });
});
