// Books and reports against the real server and the demo enterprise's
// posted vouchers: each book opens with figures and exports a workbook that
// reads back, and a balance sheet is validated, generated, balances and prints.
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
} from "../lib/pages.mjs";

const run = promisify(execFile);

const suite = signedInSuite();
const open = (page, item) => openFromRail(page, "ledger", item);

/** Clicks the export button and returns the first sheet's XML. */
async function exportSheet(page, buttonName, prefix) {
  const [download] = await Promise.all([
    page.waitForEvent("download"),
    page.locator(`button:visible:text-is("${buttonName}")`).click(),
  ]);
  const name = download.suggestedFilename();
  assert.match(name, new RegExp(`^${prefix}_\\d{13}\\.xlsx$`));
  const file = path.join(artifactsDir, `books-${name}`);
  await download.saveAs(file);
  const bytes = await readFile(file);
  assert.equal(bytes.subarray(0, 2).toString(), "PK");
  const { stdout } = await run(
    "unzip",
    ["-p", file, "xl/worksheets/sheet1.xml"],
    { maxBuffer: 64 << 20 },
  );
  return stdout;
}

/** The rows of a table by its accessible name, as arrays of cell texts. */
async function tableRows(page, label) {
  const table = page.locator(`[role=grid][aria-label="${label}"]:visible`);
  await table.waitFor();
  return table
    .locator("tbody tr")
    .evaluateAll((rows) =>
      rows.map((r) =>
        Array.from(r.querySelectorAll("td")).map((c) => c.innerText.trim()),
      ),
    );
}

async function waitForRows(page, label) {
  await page
    .locator(`[role=grid][aria-label="${label}"]:visible`)
    .locator("tbody tr td")
    .filter({ hasText: /\d/ })
    .first()
    .waitFor({ timeout: 15000 });
}

describe("books", () => {
  test("the general ledger lists subjects by period and exports", async () => {
    const { page, errors } = suite.sessions.demo;
    await open(page, "总账");
    await page.getByRole("heading", { name: "总账" }).waitFor();
    await waitForRows(page, "总账");
    const rows = await tableRows(page, "总账");
    assert.ok(rows.length > 0);
    assert.match(rows[0][0], /^\d{6}$/);
    const xml = await exportSheet(page, "导出", "ledger");
    for (const text of ["会计期间", "期初余额", "本期借方合计", "期末余额方向"])
      assert.ok(xml.includes(text), text);
    assert.ok((xml.match(/<row /g) ?? []).length > 10);
    assert.deepEqual(errors, []);
  });

  test("the subsidiary ledger of bank deposits runs its balance and exports", async () => {
    const { page, errors } = suite.sessions.demo;
    await open(page, "明细账");
    await page.getByRole("heading", { name: "明细账" }).waitFor();
    // Without a subject the book asks for one rather than showing no data.
    await page
      .locator('[role=grid][aria-label="明细账"]:visible')
      .getByText("请选择科目")
      .waitFor();
    // Tabs stay mounted: take the filter of the visible page.
    // (CSS, not roles: an open list hides the rest of the page from them.)
    const picker = page
      .locator("[data-testid=ledger-filter]:visible input")
      .first();
    await picker.click();
    await picker.fill("1002");
    await page
      .getByRole("option")
      .filter({ hasText: "银行存款" })
      .first()
      .click();
    await page
      .locator('[data-testid=ledger-filter]:visible button:text-is("搜索")')
      .click();
    await waitForRows(page, "明细账");
    const rows = await tableRows(page, "明细账");
    assert.ok(rows.length > 0);
    // Voucher number "记-n" and a balance with its direction.
    assert.match(rows[0][1], /^.-\d+$/);
    assert.ok(["借", "贷", "平"].includes(rows[0][6]), rows[0][6]);
    const xml = await exportSheet(page, "导出", "ledger_detail");
    for (const text of ["凭证日期", "摘要", "当前余额", "余额方向"])
      assert.ok(xml.includes(text), text);
    assert.deepEqual(errors, []);
  });

  test("the subject balance shows its totals and exports a trial balance that balances", async () => {
    const { page, errors } = suite.sessions.demo;
    await open(page, "科目余额");
    await page.getByRole("heading", { name: "科目余额" }).waitFor();
    await page.getByTestId("balance-totals").waitFor({ timeout: 15000 });
    const totals = await page.getByTestId("balance-totals").innerText();
    for (const label of ["合计", "期初借方：", "期末贷方："])
      assert.ok(totals.includes(label), label);
    const xml = await exportSheet(page, "导出", "subject_balance");
    assert.ok(xml.includes("合计"));
    // The totals row: debit and credit columns agree (opening, movement, closing).
    const last = xml.slice(xml.lastIndexOf("<row "));
    const values = [...last.matchAll(/<v>([^<]*)<\/v>/g)].map((m) => m[1]);
    assert.equal(values.length, 6, last);
    assert.equal(values[0], values[1]);
    assert.equal(values[2], values[3]);
    assert.equal(values[4], values[5]);
    // The screen's totals bar adds the same subjects as the file's totals row
    // (the top of each branch), so the two agree figure by figure.
    const shown = [...totals.matchAll(/：\s*\(?([\d,]+\.\d{2})\)?/g)].map((m) =>
      m[0].includes("(") ? -Number(m[1].replace(/,/g, "")) : Number(m[1].replace(/,/g, "")),
    );
    assert.deepEqual(
      shown,
      values.map((v) => Math.round(Number(v) * 100) / 100),
      totals,
    );
    assert.ok(shown[2] > 0, totals);
    assert.deepEqual(errors, []);
  });

  test("a balance sheet is validated, generated, balances and prints", async () => {
    const { page, errors } = suite.sessions.demo;
    await page.evaluate(() => {
      window.__printed = 0;
      window.print = () => {
        window.__printed += 1;
      };
    });
    await open(page, "报表生成");
    await page.getByRole("heading", { name: "报表生成" }).waitFor();
    await page.getByText("请选择模板与期间").waitFor();
    await page.getByRole("button", { name: "验证", exact: true }).click();
    await page.getByText("模板验证通过").first().waitFor({ timeout: 15000 });
    await page.getByRole("button", { name: "生成报表", exact: true }).click();
    await page.getByTestId("report-card").waitFor({ timeout: 15000 });
    await page.getByText("报表生成成功").first().waitFor();
    const rows = await tableRows(page, "报表生成");
    const line = (name) => rows.find((r) => r[0] === name);
    assert.ok(line("资产总计"), JSON.stringify(rows.map((r) => r[0])));
    const assets = line("资产总计")[2];
    assert.equal(line("负债和所有者权益（或股东权益）总计")[2], assets);
    assert.notEqual(assets, "0.00");
    await page.getByRole("button", { name: "打印", exact: true }).click();
    assert.equal(await page.evaluate(() => window.__printed), 1);
    assert.deepEqual(errors, []);
  });
});
