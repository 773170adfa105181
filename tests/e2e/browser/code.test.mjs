// The coding engine against the real server and the demo enterprise: a rule
// with a parameter is created on the administration pages, two codes are
// generated from it and show in the history; a rule is changed and rolled
// back to its first version; a table is exported as a real workbook.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { readFile } from "node:fs/promises";
import path from "node:path";
import { promisify } from "node:util";
import { describe, test } from "node:test";
import { artifactsDir } from "../lib/server.mjs";
import {
  openFromRail,
  pageApi,
  signedInSuite,
  waitForText,
} from "../lib/pages.mjs";

const run = promisify(execFile);
const suite = signedInSuite();
const open = (page, item) => openFromRail(page, "code", item);
// A code of its own per run of the file, so that the server's data of an
// earlier test never meets this one's.
const tag = Date.now().toString(36).toUpperCase();

async function pick(page, scope, label, option) {
  await scope.getByRole("button", { name: new RegExp(label) }).click();
  await page.getByRole("option", { name: option }).click();
}

/** Fills the open record dialog: texts by label, selects by [label, option]. */
async function fillRecord(page, texts, selects = []) {
  const dialog = page.getByRole("dialog");
  for (const [label, value] of Object.entries(texts))
    await dialog.getByLabel(label, { exact: false }).first().fill(value);
  for (const [label, option] of selects)
    await pick(page, dialog, label, option);
  await dialog.getByRole("button", { name: "确定", exact: true }).click();
}

/** Applies one text filter by pressing Enter in it. */
async function filterBy(page, label, value) {
  const field = page
    .locator('[data-testid^="code-page-"]:visible')
    .getByLabel(label, { exact: false })
    .first();
  await field.fill(value);
  await field.press("Enter");
}

const tableRow = (page, text) =>
  page.getByRole("row").filter({ hasText: text });

describe("coding engine", () => {
  test("a rule with a parameter issues two codes that show in the history", async () => {
    const { page, errors } = suite.sessions.demo;
    const ruleCode = `E2E_${tag}`;

    await open(page, "编码规则");
    await page.getByRole("heading", { name: "编码规则" }).waitFor();
    await page.getByRole("button", { name: "新增", exact: true }).click();
    await page.getByRole("dialog").getByText("添加编码规则").waitFor();
    await fillRecord(
      page,
      {
        规则编码: ruleCode,
        规则名称: "浏览器测试规则",
        规则结构: "TYPE+SEQ3",
        前缀: "T",
        规则模板: "{param:dept}-{SEQ:3}",
      },
      [["规则类型", "凭证"]],
    );
    await waitForText(page, "新增成功");
    await filterBy(page, "规则编码", ruleCode);
    await tableRow(page, ruleCode).waitFor();
    assert.match(
      await tableRow(page, ruleCode).innerText(),
      /浏览器测试规则[\s\S]*凭证[\s\S]*正常/,
    );

    await open(page, "规则参数");
    await page.getByRole("heading", { name: "规则参数" }).waitFor();
    await page.getByRole("button", { name: "新增", exact: true }).click();
    await fillRecord(
      page,
      { 规则编码: ruleCode, 参数键: "dept", 参数值: "D01" },
      [["是否必填", "必填"]],
    );
    await waitForText(page, "新增成功");
    await filterBy(page, "规则编码", ruleCode);
    await tableRow(page, "dept").filter({ hasText: "必填" }).waitFor();

    await open(page, "编码生成");
    await page.getByRole("heading", { name: "编码生成" }).waitFor();
    await page.getByRole("button", { name: /请选择编码规则/ }).click();
    await page
      .getByRole("option", { name: new RegExp(`浏览器测试规则.*${ruleCode}`) })
      .click();
    const dept = page.getByRole("textbox", { name: /^dept/ });
    await dept.waitFor();
    assert.equal(await dept.inputValue(), "D01");
    // The business type comes from the rule; the name is the user's.
    await page.getByLabel("业务名称", { exact: false }).fill("浏览器测试业务");

    // A cleared required parameter is reported by its key, and nothing is sent.
    await dept.fill("");
    await page.getByRole("button", { name: "生成编码" }).click();
    await waitForText(page, "参数“dept”不能为空");
    await page.getByRole("button", { name: "重置", exact: true }).click();
    assert.equal(await dept.inputValue(), "D01");
    await page.getByLabel("业务名称", { exact: false }).fill("浏览器测试业务");

    const codes = [];
    for (let i = 0; i < 2; i++) {
      await page.getByRole("button", { name: "生成编码" }).click();
      const shown = page.getByTestId("code-generated");
      await shown.filter({ hasNotText: codes[0] ?? "\u0000" }).waitFor();
      codes.push((await shown.innerText()).trim());
    }
    assert.notEqual(codes[0], codes[1]);
    for (const code of codes) assert.match(code, /D01/);
    await page.getByText(`(规则:${ruleCode})`).waitFor();
    for (const code of codes)
      await tableRow(page, code)
        .filter({ hasText: "浏览器测试业务" })
        .waitFor();
    await page.screenshot({
      path: path.join(artifactsDir, "code-generate.png"),
      fullPage: true,
    });

    // The log page holds them too.
    const log = await pageApi(
      page,
      `finance/code/log/list?pageNum=1&pageSize=10&ruleCode=${ruleCode}`,
    );
    const logged = (log.rows ?? log.data?.rows ?? log)
      .map((r) => r.generatedCode)
      .sort();
    assert.deepEqual(logged, [...codes].sort());
    assert.deepEqual(errors, []);
  });

  test("a changed rule is rolled back to its first version", async () => {
    const { page, errors } = suite.sessions.demo;
    const ruleCode = `E2E_RB_${tag}`;

    await open(page, "编码规则");
    await page.getByRole("heading", { name: "编码规则" }).waitFor();
    await page.getByRole("button", { name: "新增", exact: true }).click();
    await fillRecord(
      page,
      {
        规则编码: ruleCode,
        规则名称: "回滚测试规则",
        规则结构: "YYYY+SEQ4",
        前缀: "OLD",
      },
      [["规则类型", "报表"]],
    );
    await waitForText(page, "新增成功");
    await filterBy(page, "规则编码", ruleCode);
    await tableRow(page, ruleCode)
      .getByRole("button", { name: "修改", exact: true })
      .click();
    const dialog = page.getByRole("dialog");
    await dialog.getByText("修改编码规则").waitFor();
    // The dialog is filled from the record.
    assert.equal(
      await dialog.getByLabel("前缀", { exact: false }).inputValue(),
      "OLD",
    );
    await dialog.getByLabel("前缀", { exact: false }).fill("NEW");
    await dialog.getByRole("button", { name: "确定", exact: true }).click();
    await waitForText(page, "修改成功");
    await tableRow(page, ruleCode).filter({ hasText: "NEW" }).waitFor();

    await open(page, "规则版本");
    await page.getByRole("heading", { name: "规则版本" }).waitFor();
    await filterBy(page, "规则编码", ruleCode);
    const first = page
      .getByRole("row")
      .filter({ hasText: ruleCode })
      .filter({ hasText: "OLD" });
    await first.waitFor();
    await first.getByRole("button", { name: "回滚" }).click();
    const confirm = page.getByRole("dialog");
    await confirm.getByText("回滚确认").waitFor();
    assert.match(
      await confirm.innerText(),
      new RegExp(`确认将规则“${ruleCode}”回滚到版本 1 吗`),
    );
    await page.screenshot({
      path: path.join(artifactsDir, "code-rule-version-rollback.png"),
    });
    await confirm.getByRole("button", { name: "确认回滚" }).click();
    await waitForText(page, "已回滚到版本 1");

    const rules = await pageApi(
      page,
      `finance/code/rule/list?pageNum=1&pageSize=10&ruleCode=${ruleCode}`,
    );
    const rule = (rules.rows ?? rules.data?.rows ?? rules).find(
      (r) => r.ruleCode === ruleCode,
    );
    assert.equal(rule.prefix, "OLD");
    assert.deepEqual(errors, []);
  });

  test("a table is exported as a workbook named by its prefix, and rows are deleted after the question", async () => {
    const { page, errors } = suite.sessions.demo;
    await open(page, "编码分类");
    await page.getByRole("heading", { name: "编码分类" }).waitFor();
    const code = `E2E_C_${tag}`;
    for (const suffix of ["A", "B"]) {
      await page.getByRole("button", { name: "新增", exact: true }).click();
      await fillRecord(page, {
        分类编码: `${code}${suffix}`,
        分类名称: `浏览器分类${suffix}`,
      });
      await waitForText(page, "新增成功");
    }
    // A required field left empty is refused by the page.
    await page.getByRole("button", { name: "新增", exact: true }).click();
    await fillRecord(page, { 分类编码: `${code}X` });
    await waitForText(page, "分类名称不能为空");
    await page.getByRole("dialog").locator('button:text-is("取消")').click();

    await filterBy(page, "分类编码", code);
    await tableRow(page, `${code}B`).waitFor();
    await page.screenshot({
      path: path.join(artifactsDir, "code-category.png"),
    });

    const [download] = await Promise.all([
      page.waitForEvent("download"),
      page.getByRole("button", { name: "导出", exact: true }).click(),
    ]);
    assert.match(download.suggestedFilename(), /^code_category_\d{13}\.xlsx$/);
    const file = path.join(artifactsDir, "code-category.xlsx");
    await download.saveAs(file);
    assert.equal((await readFile(file)).subarray(0, 2).toString(), "PK");
    const { stdout } = await run("unzip", [
      "-p",
      file,
      "xl/sharedStrings.xml",
    ]).catch(() => run("unzip", ["-p", file, "xl/worksheets/sheet1.xml"]));
    assert.match(stdout, new RegExp(`${code}A`));
    await waitForText(page, "导出成功");

    // Both rows selected, one question naming the count, one request.
    for (const suffix of ["A", "B"])
      await tableRow(page, `${code}${suffix}`)
        .getByRole("checkbox")
        .check({ force: true });
    await page.getByText("已选 2 项").waitFor();
    await page.getByRole("button", { name: "批量删除" }).click();
    const dialog = page.getByRole("dialog");
    await dialog
      .getByText("是否确认删除选中的 2 条编码分类数据项？此操作不可恢复。")
      .waitFor();
    await dialog.getByRole("button", { name: "确认删除" }).click();
    await waitForText(page, "删除成功");
    await page.getByText("暂无数据").waitFor();
    assert.deepEqual(errors, []);
  });
});
