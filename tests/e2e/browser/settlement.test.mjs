// Settlement and exchange-rate pages against the real server and the demo
// enterprise's imported settlements: the settlement center's three tabs show
// what the server computed (the summary by month from page 1), an ad invoice
// is refused, created, edited and deleted, a channel order is saved, an own
// exchange rate is set, changed and deleted, and the day's rates export reads
// back. Every page leaves a screenshot in tests/e2e/artifacts/settlement/.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { mkdir, readFile } from "node:fs/promises";
import path from "node:path";
import { promisify } from "node:util";
import { describe, test } from "node:test";
import { artifactsDir } from "../lib/server.mjs";
import {
  signedInSuite,
  openFromRail,
  pageApi,
} from "../lib/pages.mjs";

const run = promisify(execFile);
const suite = signedInSuite();
const shots = path.join(artifactsDir, "settlement");

/** Money as the pages write it: prefix, "," grouping, 2 decimals, negatives in brackets. */
function money(value, prefix) {
  const n = Number(value);
  const text =
    prefix +
    Math.abs(n).toLocaleString("en-US", {
      minimumFractionDigits: 2,
      maximumFractionDigits: 2,
    });
  return n < 0 ? `(${text})` : text;
}

const grid = (page, label) =>
  page.locator(`[role=grid][aria-label="${label}"]:visible`);

/** The rows of a table by its accessible name, as arrays of cell texts. */
async function tableRows(page, label) {
  return grid(page, label)
    .locator("tbody tr")
    .evaluateAll((rows) =>
      rows.map((r) =>
        Array.from(r.querySelectorAll("td")).map((c) => c.innerText.trim()),
      ),
    );
}

/** Waits until the table's rows pass `check` and returns them. */
async function waitForRows(page, label, check, message, timeoutMs = 15000) {
  const deadline = Date.now() + timeoutMs;
  let rows = [];
  for (;;) {
    if (await grid(page, label).count()) {
      rows = await tableRows(page, label);
      if (check(rows)) return rows;
    }
    if (Date.now() > deadline)
      assert.fail(`${message}: ${JSON.stringify(rows.slice(0, 3))}`);
    await new Promise((r) => setTimeout(r, 150));
  }
}

/** Waits for a toast that says `text`. */
const waitForToast = (page, text) =>
  page.locator("[data-toast]").filter({ hasText: text }).first().waitFor();

const grouped = (n) => Number(n).toLocaleString("en-US");

const hasData = (rows) => rows.length > 0 && rows[0].length > 2;

async function screenshot(page, name) {
  await mkdir(shots, { recursive: true });
  await page.waitForTimeout(400);
  await page.screenshot({ path: path.join(shots, `${name}.png`) });
}

async function pickOption(page, trigger, option) {
  await trigger.click();
  await page.getByRole("option", { name: option, exact: true }).click();
}

describe("settlement", () => {
  test("the settlement center's three tabs show the server's figures", async () => {
    const { page, errors } = suite.sessions.demo;
    await openFromRail(page, "settlement", "结算中心");
    await page.getByRole("heading", { name: "结算中心" }).waitFor();

    // Overview: one row per month, each cell the server's amount in CNY.
    const overview = await pageApi(
      page,
      "finance/erp/settlement/getSummaryMonth",
      {},
    );
    assert.ok(overview.times.length > 0, "the demo has settlement months");
    const rows = await waitForRows(
      page,
      "看板",
      (r) => r.length === overview.times.length,
      "a row per month",
    );
    const last = overview.times.length - 1;
    assert.equal(rows[last][0], overview.times[last]);
    assert.equal(
      rows[last][1],
      money(overview.maps.converted_total[overview.times[last]], "¥"),
    );
    assert.equal(
      rows[last][3],
      money(overview.maps.in_principal[overview.times[last]], "¥"),
    );
    await screenshot(page, "center-overview");

    // Summary: page 2 by SKU, then the dimension "month" shows page 1 by month.
    await page.getByRole("tab", { name: "汇总" }).click();
    const bySku = await waitForRows(
      page,
      "结算汇总",
      hasData,
      "the summary by SKU",
    );
    const skuPage1 = await pageApi(
      page,
      "finance/erp/settlementSummarySkuMonth/list",
      { charttype: "sku", currentpage: 1, pagesize: 20 },
    );
    assert.equal(bySku[0][0], skuPage1.records[0].dimension || "—");
    assert.ok(skuPage1.total > 20, "more than one page of SKUs");
    await page
      .locator("[data-testid=settlement-summary]")
      .getByRole("button", { name: "pagination item 2", exact: false })
      .first()
      .click();
    const skuPage2 = await pageApi(
      page,
      "finance/erp/settlementSummarySkuMonth/list",
      { charttype: "sku", currentpage: 2, pagesize: 20 },
    );
    await waitForRows(
      page,
      "结算汇总",
      (r) => r[0]?.[0] === (skuPage2.records[0].dimension || "—"),
      "page 2 by SKU",
    );
    await pickOption(
      page,
      page.getByTestId("summary-dimension"),
      "月份",
    );
    const byMonth = await pageApi(
      page,
      "finance/erp/settlementSummarySkuMonth/list",
      { charttype: "month", currentpage: 1, pagesize: 20 },
    );
    const monthRows = await waitForRows(
      page,
      "结算汇总",
      (r) => r.length > 0 && r.every((c) => /^\d{4}-\d{2}$/.test(c[0])),
      "the summary by month",
    );
    assert.deepEqual(
      monthRows.map((r) => r[0]),
      byMonth.records.map((r) => r.dimension),
    );
    assert.equal(monthRows[0][3], money(byMonth.records[0].principal, "¥"));
    await page
      .locator("[data-testid=settlement-summary]")
      .getByText(/^第 1-/)
      .waitFor();
    await screenshot(page, "center-summary-month");

    // Transactions: a keyword narrows the list to that order.
    await page.getByRole("tab", { name: "交易明细" }).click();
    await waitForRows(page, "交易明细", hasData, "the transactions");
    const first = (
      await pageApi(page, "finance/erp/settlement-transactions/list", {
        page: 1,
        limit: 20,
      })
    ).records.find((r) => r.amazonOrderId);
    assert.ok(first, "a transaction with an order");
    await page.getByLabel("关键词").fill(first.amazonOrderId);
    const byOrder = await waitForRows(
      page,
      "交易明细",
      (r) => r.length > 0 && r.every((c) => c[3] === first.amazonOrderId),
      "the order's transactions",
    );
    assert.ok(byOrder.length >= 1);
    await screenshot(page, "center-transactions");

    // Back on the overview the tab starts afresh.
    await page.getByRole("tab", { name: "看板" }).click();
    await waitForRows(
      page,
      "看板",
      (r) => r.length === overview.times.length,
      "the overview again",
    );
    assert.deepEqual(errors, []);
  });

  test("the report pages open with the server's totals", async () => {
    const { page, errors } = suite.sessions.demo;
    const pages = [
      ["发货结算报表", "ship-settlement", "finance/erp/ship-settlement/summary", (s) => grouped(s.shipmentCount)],
      ["延迟交易", "deferred", "finance/erp/deferred-transactions/summary", (s) => grouped(s.txCount)],
      ["涉税报表", "tax-report", "finance/erp/tax-report/summary", (s) => String(s.txCount)],
    ];
    for (const [item, name, summaryPath, firstCard] of pages) {
      await openFromRail(page, "settlement", item);
      await page.getByRole("heading", { name: item }).waitFor();
      const summary = await pageApi(page, summaryPath, {});
      await waitForRows(page, item, hasData, `${item} rows`);
      await page
        .locator("[data-testid=stat-value]:visible")
        .first()
        .filter({ hasText: new RegExp(`^${firstCard(summary)}$`) })
        .waitFor();
      await screenshot(page, name);
    }

    await openFromRail(page, "settlement", "Summary 报表");
    await page.getByRole("heading", { name: "Summary 报表" }).waitFor();
    const monthly = await pageApi(page, "finance/erp/settlement-summary/monthly", {});
    const months = await waitForRows(
      page,
      "月度汇总",
      (r) => r.length === monthly.records.length && hasData(r),
      "the monthly summary",
    );
    assert.equal(months[0][4], money(monthly.records[0].payoutAmount, "$"));
    const list = await waitForRows(page, "Summary 报表", hasData, "the summaries");
    await page.getByLabel("结算号 / 站点").fill(list[0][2]);
    await waitForRows(
      page,
      "Summary 报表",
      (r) => r.length >= 1 && r.every((c) => c[2] === list[0][2]),
      "one settlement",
    );
    await screenshot(page, "summary-report");
    assert.deepEqual(errors, []);
  });

  test("an ad invoice is refused, created, edited and deleted", async () => {
    const { page, errors } = suite.sessions.demo;
    await openFromRail(page, "settlement", "广告发票");
    await page.getByRole("heading", { name: "广告发票" }).waitFor();
    await waitForRows(page, "广告发票", hasData, "the demo's invoices");

    await page.getByTestId("ad-invoice-create").click();
    const dialog = page.getByRole("dialog");
    await dialog.getByText("新增广告发票").waitFor();
    await dialog.getByLabel("发票号").fill("E2E-INV-001");
    await dialog.getByLabel("站点").fill("US");
    await dialog.getByLabel("账期开始").fill("2026-03-01");
    await dialog.getByLabel("账期结束").fill("2026-03-31");
    await dialog.getByLabel("金额").fill("-1");
    await page.getByTestId("ad-invoice-save").click();
    await waitForToast(page, "金额");
    assert.equal(await dialog.isVisible(), true, "a refused form stays open");
    await dialog.getByLabel("金额").fill("123.45");
    await screenshot(page, "ad-invoice-dialog");
    await page.getByTestId("ad-invoice-save").click();
    await waitForToast(page, "保存成功");
    await dialog.waitFor({ state: "detached" });

    await page.getByLabel("搜索发票号 / 站点").fill("E2E-INV-001");
    let rows = await waitForRows(
      page,
      "广告发票",
      (r) => r.length === 1 && r[0][0] === "E2E-INV-001",
      "the new invoice",
    );
    assert.deepEqual(rows[0].slice(1, 7), [
      "US",
      "2026-03-01 ~ 2026-03-31",
      rows[0][3],
      "—",
      "$123.45",
      "待处理",
    ]);

    await grid(page, "广告发票").getByRole("button", { name: "编辑" }).click();
    await dialog.getByText("编辑广告发票").waitFor();
    assert.equal(await dialog.getByLabel("发票号").inputValue(), "E2E-INV-001");
    await dialog.getByLabel("金额").fill("200");
    await pickOption(
      page,
      dialog.getByRole("button", { name: /状态/ }),
      "已付款",
    );
    await page.getByTestId("ad-invoice-save").click();
    await waitForToast(page, "保存成功");
    rows = await waitForRows(
      page,
      "广告发票",
      (r) => r[0]?.[5] === "$200.00" && r[0]?.[6] === "已付款",
      "the edited invoice",
    );
    const saved = (
      await pageApi(page, "finance/erp/ad-invoice/list", {
        search: "E2E-INV-001",
        page: 1,
        limit: 20,
      })
    ).records;
    assert.equal(saved.length, 1);
    assert.equal(Number(saved[0].amount), 200);
    assert.equal(saved[0].status, "paid");

    await grid(page, "广告发票").getByRole("button", { name: "删除" }).click();
    await waitForToast(page, "删除成功");
    await grid(page, "广告发票").getByText("暂无广告发票").waitFor();
    assert.deepEqual(errors, []);
  });

  test("a channel order is saved with its channel and net as entered", async () => {
    const { page, errors } = suite.sessions.demo;
    await openFromRail(page, "settlement", "多渠道订单管理");
    await page.getByRole("heading", { name: "多渠道订单管理" }).waitFor();
    await waitForRows(page, "多渠道订单管理", hasData, "the demo's orders");
    const before = await pageApi(page, "finance/erp/channel-orders/summary", {});

    await page.getByTestId("channel-order-create").click();
    const dialog = page.getByRole("dialog");
    await pickOption(page, dialog.getByRole("button", { name: /渠道/ }), "自营站");
    await dialog.getByLabel("订单号").fill("E2E-CH-001");
    await dialog.getByLabel("站点").fill("Web");
    await dialog.getByLabel("订单金额").fill("50");
    await dialog.getByLabel("费用").fill("5.5");
    await dialog.getByLabel("净额").fill("40");
    await pickOption(page, dialog.getByRole("button", { name: /结算状态/ }), "部分结算");
    await screenshot(page, "channel-order-dialog");
    await page.getByTestId("channel-order-save").click();
    await waitForToast(page, "保存成功");
    await dialog.waitFor({ state: "detached" });

    await page.getByLabel("订单号 / 渠道").fill("E2E-CH-001");
    const rows = await waitForRows(
      page,
      "多渠道订单管理",
      (r) => r.length === 1 && r[0][0] === "E2E-CH-001",
      "the new order",
    );
    assert.deepEqual(rows[0].slice(1, 8), [
      "self",
      "Web",
      rows[0][3],
      "$50.00",
      "$5.50",
      "$40.00",
      "部分结算",
    ]);
    const order = (
      await pageApi(page, "finance/erp/channel-orders/list", {
        search: "E2E-CH-001",
        page: 1,
        limit: 20,
      })
    ).records[0];
    assert.equal(order.channel, "self");
    assert.equal(Number(order.netAmount), 40);
    assert.equal(order.settleStatus, "partial");
    const after = await pageApi(page, "finance/erp/channel-orders/summary", {});
    assert.equal(after.orderCount, before.orderCount + 1);
    await page
      .locator("[data-testid=stat-value]:visible")
      .first()
      .filter({ hasText: new RegExp(`^${after.orderCount}$`) })
      .waitFor();
    await screenshot(page, "channel-orders");
    assert.deepEqual(errors, []);
  });
});

describe("exchange rates", () => {
  test("an own rate is set, changed and deleted; the day's rates export", async () => {
    const { page, errors } = suite.sessions.demo;
    await openFromRail(page, "recon", "汇率管理");
    await page.getByRole("heading", { name: "汇率管理" }).waitFor();
    const table = grid(page, "汇率管理");
    const row = (code) => table.locator(`tr[data-currency="${code}"]`);
    await row("USD").waitFor();
    const today = await page.getByLabel("汇率日期").inputValue();
    const rate = async (code) =>
      (
        await pageApi(
          page,
          `finance/erp/exchangeRate/getMyCurrencyRate?byday=${today}`,
        )
      ).find((r) => r.name === code);
    const start = await rate("USD");
    assert.equal(start.id, "", "the demo has no own USD rate");
    await row("USD").getByText("设置").waitFor();
    await screenshot(page, "exchange-rate");

    // Refused: 0 without an own rate.
    await row("USD").getByTestId("my-rate").click();
    const input = row("USD").getByLabel("我的当前汇率");
    assert.equal(Number(await input.inputValue()), Number(start.price));
    await input.fill("0");
    await row("USD").getByRole("button", { name: "确定" }).click();
    await waitForToast(page, "请输入有效的汇率");

    // Set, then changed in place, then deleted with 0.
    await input.fill("712.5");
    await row("USD").getByRole("button", { name: "确定" }).click();
    await waitForToast(page, "保存成功");
    await row("USD").getByTestId("my-rate").filter({ hasText: "712.5" }).waitFor();
    assert.equal(Number((await rate("USD")).myprice), 712.5);

    await row("USD").getByTestId("my-rate").click();
    assert.equal(Number(await input.inputValue()), 712.5);
    await input.fill("713.25");
    await row("USD").getByRole("button", { name: "确定" }).click();
    await row("USD").getByTestId("my-rate").filter({ hasText: "713.25" }).waitFor();
    assert.equal(Number((await rate("USD")).myprice), 713.25);

    await row("USD").getByTestId("my-rate").click();
    await input.fill("0");
    await row("USD").getByRole("button", { name: "确定" }).click();
    await waitForToast(page, "已删除自定义汇率");
    await row("USD").getByText("设置").waitFor();
    assert.equal((await rate("USD")).myprice, null);

    // The export of the day reads back with the currencies of the table.
    const [download] = await Promise.all([
      page.waitForEvent("download"),
      page.getByTestId("rates-export").click(),
    ]);
    assert.equal(download.suggestedFilename(), `汇率报表_${today}.xlsx`);
    const file = path.join(artifactsDir, `rates-${today}.xlsx`);
    await download.saveAs(file);
    assert.equal((await readFile(file)).subarray(0, 2).toString(), "PK");
    let text = "";
    for (const part of ["xl/worksheets/sheet1.xml", "xl/sharedStrings.xml"]) {
      try {
        text += (await run("unzip", ["-p", file, part], { maxBuffer: 16 << 20 }))
          .stdout;
      } catch {
        // a workbook may keep its texts inline
      }
    }
    const codes = await table
      .locator("tr[data-currency]")
      .evaluateAll((rows) => rows.map((r) => r.getAttribute("data-currency")));
    assert.ok(codes.length > 3, "several currencies");
    for (const code of codes) assert.ok(text.includes(code), `the file holds ${code}`);
    assert.deepEqual(errors, []);
  });
});
