// Funds pages against the real server and its demo cash book: a payment
// request approved and paid moves its account's balance, an entry booked and
// reversed, an account created, renamed, deleted and restored, a receipt
// confirmed, and the journal export opened.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { readFile } from "node:fs/promises";
import path from "node:path";
import { promisify } from "node:util";
import { describe, test } from "node:test";
import { artifactsDir } from "../lib/server.mjs";
import {
  signedInSuite,
  openFromRail,
  pageApi,
  waitForText,
} from "../lib/pages.mjs";

const run = promisify(execFile);

const suite = signedInSuite({ acceptDialogs: true });
const open = openFromRail;
const api = pageApi;
const toast = waitForText;

const balances = async (page) =>
  Object.fromEntries(
    (await api(page, "finance/erp/account/getAccountAll")).map((a) => [
      a.name,
      Number(a.balance),
    ]),
  );

// The demo's cash accounts are in CNY: their balances show with "¥".
const money = (n) =>
  "¥" +
  n.toLocaleString("en-US", {
    minimumFractionDigits: 2,
    maximumFractionDigits: 2,
  });

const card = (page, name) =>
  page.locator(`[data-testid="account-card"][data-account-name="${name}"]`);

describe("funds", () => {
  test("a payment request approved and paid moves its account's balance", async () => {
    const { page, errors } = suite.sessions.demo;
    await open(page, "funds", "付款申请");
    await page.getByRole("heading", { name: "付款申请" }).waitFor();
    await page.getByRole("tab", { name: "待审核" }).click();
    const row = page
      .getByRole("row")
      .filter({ has: page.getByRole("button", { name: "审核", exact: true }) })
      .first();
    const number = (await row.innerText()).match(/QK\d{12}/)?.[0];
    assert.ok(number, "a request number");
    await row.getByRole("button", { name: "审核", exact: true }).click();
    await page.getByText(`审核 · ${number}`).waitFor();
    await page.getByRole("button", { name: "确定" }).click();
    await toast(page, "审核通过！");

    const before = await balances(page);
    await page.getByRole("tab", { name: "待付款" }).click();
    const payRow = page.getByRole("row").filter({ hasText: number });
    await payRow.getByRole("button", { name: "付款", exact: true }).click();
    await page.getByTestId("pay-confirm").click();
    await toast(page, "付款成功！");

    const after = await balances(page);
    const changed = Object.keys(after).filter(
      (k) => Math.abs(after[k] - before[k]) > 0.001,
    );
    assert.equal(changed.length, 1, `one account pays: ${changed}`);
    const form = (
      await api(page, "finance/erp/payment-form/list", { search: number })
    ).records[0];
    assert.equal(form.auditstatus, 2);
    assert.ok(
      Math.abs(before[changed[0]] - after[changed[0]] - Number(form.price)) <
        0.001,
    );

    // The accounts page shows the new balance.
    await open(page, "funds", "资金账户");
    await page.getByRole("heading", { name: "资金账户" }).waitFor();
    await card(page, changed[0])
      .getByTestId("account-balance")
      .filter({ hasText: money(after[changed[0]]) })
      .waitFor();
    assert.deepEqual(errors, []);
  });

  test("an entry booked and reversed on the accounts page", async () => {
    const { page, errors } = suite.sessions.demo;
    await open(page, "funds", "资金账户");
    await page.getByRole("heading", { name: "资金账户" }).waitFor();
    const start = (await balances(page))["备用金"];
    await card(page, "备用金").click();
    await page.locator("[data-testid=journal-record]:visible").click();
    await page.getByRole("radio", { name: "支出" }).check({ force: true });
    await page.getByLabel("金额", { exact: true }).fill("12.34");
    await page.getByLabel("备注", { exact: true }).fill("浏览器测试");
    await page.getByRole("button", { name: "确定" }).click();
    await toast(page, "操作成功！");
    await card(page, "备用金")
      .getByTestId("account-balance")
      .filter({ hasText: money(start - 12.34) })
      .waitFor();

    // Today's day row comes first; its detail holds the entry with a Reverse button.
    await page.getByRole("button", { name: "展开明细" }).first().click();
    const detail = page.locator("[data-testid=day-detail]:visible");
    const entry = detail.getByRole("row").filter({ hasText: "浏览器测试" });
    await entry.getByRole("button", { name: "撤销" }).click();
    await toast(page, "删除成功");
    await card(page, "备用金")
      .getByTestId("account-balance")
      .filter({ hasText: money(start) })
      .waitFor();
    assert.equal((await balances(page))["备用金"], start);
    assert.deepEqual(errors, []);
  });

  test("an account created, renamed, deleted and restored", async () => {
    const { page, errors } = suite.sessions.demo;
    await open(page, "funds", "资金账户");
    await page.getByRole("heading", { name: "资金账户" }).waitFor();
    await page.getByTestId("add-account").click();
    await page.getByLabel("名称").fill("浏览器测试账户");
    await page.getByRole("button", { name: "确定" }).click();
    await toast(page, "添加成功");
    await card(page, "浏览器测试账户").waitFor();

    const menu = async (name, action) => {
      await card(page, name).getByRole("button", { name: "账户操作" }).click();
      await page.getByRole("menuitem", { name: action }).click();
    };
    await menu("浏览器测试账户", "重命名");
    await page.getByLabel("名称").fill("浏览器改名账户");
    await page.getByRole("button", { name: "确定" }).click();
    await toast(page, "修改成功");
    await card(page, "浏览器改名账户").waitFor();

    await menu("浏览器改名账户", "删除");
    await toast(page, "删除成功");
    await card(page, "浏览器改名账户").waitFor({ state: "detached" });

    await page.getByRole("button", { name: "查看已删除列表" }).click();
    const deleted = page
      .getByRole("dialog")
      .getByRole("row")
      .filter({ hasText: "浏览器改名账户" });
    await deleted.getByRole("button", { name: "恢复" }).click();
    await toast(page, "恢复成功");
    await card(page, "浏览器改名账户").waitFor();
    assert.deepEqual(errors, []);
  });

  test("a receipt confirmed books its income", async () => {
    const { page, errors } = suite.sessions.demo;
    const before = await balances(page);
    await open(page, "funds", "收款单");
    await page.getByRole("heading", { name: "收款单" }).waitFor();
    await page.getByRole("tab", { name: "待确认" }).click();
    const row = page
      .getByRole("row")
      .filter({ has: page.getByRole("button", { name: "确认", exact: true }) })
      .first();
    const number = (await row.innerText()).match(/SK\d{12}/)?.[0];
    assert.ok(number, "a receipt number");
    await row.getByRole("button", { name: "确认", exact: true }).click();
    await toast(page, "收款单已确认！");
    const receipt = (
      await api(page, "finance/erp/receipt/list", { search: number })
    ).records[0];
    assert.equal(receipt.status, "confirmed");
    const after = await balances(page);
    assert.ok(
      Math.abs(
        after[receipt.accountName] -
          before[receipt.accountName] -
          receipt.amount,
      ) < 0.001,
    );
    assert.deepEqual(errors, []);
  });

  test("the journal export opens as a workbook of the entries", async () => {
    const { page, errors } = suite.sessions.demo;
    await open(page, "funds");
    await page.getByRole("heading", { name: "资金流水" }).waitFor();
    const [download] = await Promise.all([
      page.waitForEvent("download"),
      page.locator("[data-testid=journal-export]:visible").click(),
    ]);
    assert.equal(download.suggestedFilename(), "finReport.xlsx");
    const file = path.join(artifactsDir, "funds-finReport.xlsx");
    await download.saveAs(file);
    const bytes = await readFile(file);
    assert.equal(bytes.subarray(0, 2).toString(), "PK");
    const { stdout } = await run(
      "unzip",
      ["-p", file, "xl/worksheets/sheet1.xml"],
      { maxBuffer: 64 << 20 },
    );
    for (const text of ["日期", "收支项目", "余额", "备用金", "合计"])
      assert.ok(stdout.includes(text), text);
    assert.ok((stdout.match(/<row /g) ?? []).length > 1000);
    assert.deepEqual(errors, []);
  });
});
