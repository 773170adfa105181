// Accounting settings against the real server and the demo enterprise: a small
// subject tree built and re-parented by dragging (and the refusals of a move
// under its own descendant), a period reopened with its reason and closed
// again, and an auxiliary item created and exported.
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
const open = (page, item) => openFromRail(page, "settings", item);
const api = pageApi;
const toast = waitForText;

const subjectRow = (page, code) =>
  page.locator(`[data-testid="subject-row"][data-code="${code}"]`);

async function fillSubject(page, { code, name }) {
  const dialog = page.getByRole("dialog");
  await dialog.getByLabel("科目编码").fill(code);
  await dialog.getByLabel("科目名称").fill(name);
  await dialog.getByRole("radio", { name: "借" }).check({ force: true });
  await dialog.getByRole("button", { name: "确定", exact: true }).click();
}

describe("accounting settings", () => {
  test("a subject tree is built, re-parented by dragging, and refuses a move under its own descendant", async () => {
    const { page, errors } = suite.sessions.demo;
    await open(page, "会计科目");
    await page.getByRole("heading", { name: "会计科目" }).waitFor();
    await subjectRow(page, "1001").waitFor();

    await page.getByRole("button", { name: "新增科目" }).click();
    await page.getByRole("dialog").getByText("添加会计科目").waitFor();
    await fillSubject(page, { code: "1998", name: "浏览器测试父级" });
    await toast(page, "新增成功");
    for (const [code, name] of [
      ["199801", "浏览器子科目甲"],
      ["199802", "浏览器子科目乙"],
    ]) {
      await subjectRow(page, "1998")
        .getByRole("button", { name: "新增", exact: true })
        .click();
      // A child's dialog proposes the row as parent.
      assert.equal(
        await page.getByRole("dialog").getByLabel("上级编码").inputValue(),
        "1998",
      );
      await fillSubject(page, { code, name });
      await subjectRow(page, code).waitFor();
    }
    assert.match(
      await subjectRow(page, "199802").innerText(),
      /浏览器子科目乙[\s\S]*二级[\s\S]*1998/,
    );

    // Dragging 199802 onto 199801 moves it there; its code follows the new parent.
    await subjectRow(page, "199802").dragTo(subjectRow(page, "199801"));
    await toast(page, "已更新父级科目");
    await subjectRow(page, "19980101").waitFor();
    const moved = (
      await api(page, "finance/accounting/subjects/list?subjectCode=19980101")
    )[0];
    assert.equal(moved.subjectName, "浏览器子科目乙");
    assert.equal(moved.parentCode, "199801");
    assert.equal(moved.subjectLevel, 3);

    // The parent dragged onto its grandchild is refused by the page…
    await subjectRow(page, "1998").dragTo(subjectRow(page, "19980101"));
    await toast(page, "不能移动到自身后代节点下");
    // …and the same move typed into the dialog is refused by the server, whose
    // message shows unchanged while the dialog keeps its values.
    await subjectRow(page, "1998")
      .getByRole("button", { name: "修改", exact: true })
      .click();
    const dialog = page.getByRole("dialog");
    await dialog.getByText("修改会计科目").waitFor();
    await dialog.getByLabel("上级编码").fill("199801");
    await dialog.getByRole("button", { name: "确定", exact: true }).click();
    await toast(page, "保存失败");
    await page
      .getByText("不能移动到自身后代节点下", { exact: true })
      .first()
      .waitFor();
    assert.equal(await dialog.getByLabel("上级编码").inputValue(), "199801");
    await dialog.locator('button:text-is("取消")').click();
    const parent = (
      await api(page, "finance/accounting/subjects/list?subjectCode=1998")
    ).find((s) => s.subjectCode === "1998");
    assert.equal(parent.parentCode, "0");

    // Collapsing the parent hides its children.
    await subjectRow(page, "1998")
      .getByRole("button", { name: "折叠" })
      .click();
    await subjectRow(page, "199801").waitFor({ state: "detached" });
    assert.deepEqual(errors, []);
  });

  test("the latest closed period is reopened with its reason and closed again", async () => {
    const { page, errors } = suite.sessions.demo;
    await open(page, "会计期间");
    await page.getByRole("heading", { name: "会计期间" }).waitFor();
    const list = (
      await api(page, "finance/accounting/periods/list?pageNum=1&pageSize=1000")
    ).rows;
    const closed = list
      .filter((p) => p.periodStatus === 3)
      .map((p) => p.periodCode)
      .sort();
    assert.ok(closed.length > 0, "the demo has closed periods");
    const code = closed.at(-1);
    const card = page.locator(
      `[data-testid="period-card"][data-code="${code}"]`,
    );
    await card
      .getByTestId("period-status")
      .filter({ hasText: "已结账" })
      .waitFor();

    await card.getByRole("button", { name: "反结账" }).click();
    const dialog = page.getByRole("dialog");
    assert.equal(
      await dialog.getByLabel("反结账原因").inputValue(),
      "手动反结账",
    );
    await dialog.getByLabel("反结账原因").fill("浏览器测试：补记凭证");
    await dialog.getByRole("button", { name: "确定", exact: true }).click();
    await toast(page, "反结账成功");
    await card
      .getByTestId("period-status")
      .filter({ hasText: "开启" })
      .waitFor();
    const reopened = (
      await api(page, "finance/accounting/periods/list?pageNum=1&pageSize=1000")
    ).rows.find((p) => p.periodCode === code);
    assert.equal(reopened.periodStatus, 1);
    assert.equal(reopened.reopenReason, "浏览器测试：补记凭证");

    // A later period cannot close while this one is open: the server says why.
    const later = list
      .filter((p) => p.periodCode > code)
      .map((p) => p.periodCode)
      .sort()[0];
    if (later) {
      await page
        .locator(`[data-testid="period-card"][data-code="${later}"]`)
        .getByRole("button", { name: "结账", exact: true })
        .click();
      await toast(page, "结账失败");
      await page
        .getByText(`请先结账之前的会计期间 ${code}`, { exact: true })
        .first()
        .waitFor();
    }

    await card.getByRole("button", { name: "结账", exact: true }).click();
    await toast(page, "结账成功");
    await card
      .getByTestId("period-status")
      .filter({ hasText: "已结账" })
      .waitFor();

    const [download] = await Promise.all([
      page.waitForEvent("download"),
      page.getByTestId("periods-export").click(),
    ]);
    assert.equal(download.suggestedFilename(), "fin-accounting-periods.xlsx");
    assert.deepEqual(errors, []);
  });

  test("an auxiliary item is created under a category and exported", async () => {
    const { page, errors } = suite.sessions.demo;
    await open(page, "辅助核算项目");
    await page.getByRole("heading", { name: "辅助核算项目" }).waitFor();
    await page.getByText("请先选择辅助核算类别以查看其下项目").waitFor();

    await page.getByRole("combobox", { name: "辅助核算类别" }).click();
    await page.getByRole("option", { name: /^部门/ }).click();
    await page.getByRole("row").filter({ hasText: "运营部" }).waitFor();

    await page.getByRole("button", { name: "新增项目" }).click();
    const dialog = page.getByRole("dialog");
    await dialog.getByText("添加辅助核算项目").waitFor();
    await dialog.getByLabel("项目编码").fill("D99");
    await dialog.getByLabel("项目名称").fill("浏览器测试部门");
    await dialog.getByRole("button", { name: "确定", exact: true }).click();
    await toast(page, "新增成功");
    await page.getByRole("row").filter({ hasText: "浏览器测试部门" }).waitFor();

    const [download] = await Promise.all([
      page.waitForEvent("download"),
      page.getByRole("button", { name: "导出" }).click(),
    ]);
    const name = download.suggestedFilename();
    assert.match(name, /^辅助核算项目_\d{13}\.xlsx$/);
    const file = path.join(artifactsDir, "settings-aux-items.xlsx");
    await download.saveAs(file);
    assert.equal((await readFile(file)).subarray(0, 2).toString(), "PK");
    const { stdout: listing } = await run("unzip", ["-l", file]);
    const parts = ["xl/worksheets/sheet1.xml"];
    if (listing.includes("xl/sharedStrings.xml"))
      parts.push("xl/sharedStrings.xml");
    let text = "";
    for (const part of parts)
      text += (await run("unzip", ["-p", file, part], { maxBuffer: 16 << 20 }))
        .stdout;
    for (const s of ["D99", "浏览器测试部门", "运营部"])
      assert.ok(text.includes(s), s);
    assert.ok(!text.includes("张伟"), "only the chosen category's items");
    assert.deepEqual(errors, []);
  });
});
