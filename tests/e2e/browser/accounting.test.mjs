// Vouchers against the real server and the demo enterprise: a voucher typed
// from the keyboard (Enter from cell to cell, the subject's code typed into its
// picker, "=" balancing the last line),
// saved for review, reviewed by the second user, posted by the first and
// listed as posted; the preparer's own review is refused.
import assert from "node:assert/strict";
import path from "node:path";
import { describe, test } from "node:test";
import { artifactsDir } from "../lib/server.mjs";
import {
  signedInSuite,
  openFromRail,
  pageApi,
  waitForInputValue,
  waitForText,
} from "../lib/pages.mjs";

const suite = signedInSuite({ users: ["demo", "reviewer"], acceptDialogs: true });
const open = (page, item) => openFromRail(page, "vouchers", item);
const api = pageApi;
const toast = waitForText;

/** Picks a subject in the focused picker: its code typed, the option chosen. */
async function pickSubject(page, code) {
  await page.keyboard.type(code, { delay: 20 });
  await page
    .getByRole("option", { name: new RegExp(code) })
    .first()
    .click();
}

async function selectVoucher(page, voucherId) {
  const row = page.locator(`tr[data-voucher-id="${voucherId}"]`).first();
  await row.waitFor();
  await row.getByRole("checkbox", { name: "选择凭证" }).check({ force: true });
}

describe("vouchers", () => {
  test("typed by keyboard, reviewed by another user, posted and listed", async () => {
    const { page, errors } = suite.sessions.demo;
    await open(page, "凭证录入");
    await waitForInputValue(
      page.getByLabel("凭证号"),
      (v) => v !== "",
      "the next number is fetched",
    );

    // Line 1: summary, Enter, subject, amount, Enter -> line 2.
    await page.locator('[data-cell="0-0"] input').click();
    await page.keyboard.type("键盘录入收款");
    await page.keyboard.press("Enter");
    await pickSubject(page, "100201");
    await page.waitForFunction(
      () =>
        document.activeElement
          ?.closest("[data-cell]")
          ?.getAttribute("data-cell") === "0-2",
      null,
      { timeout: 5000 },
    );
    await page.keyboard.type("1234.56");
    await page.keyboard.press("Enter");
    // The credit cell is skipped: line 2 starts.
    await page.keyboard.type("键盘录入收款");
    await page.keyboard.press("Enter");
    await page.locator('[data-cell="1-1"] input').click();
    await pickSubject(page, "6001");
    await page.waitForFunction(
      () =>
        document.activeElement
          ?.closest("[data-cell]")
          ?.getAttribute("data-cell") === "1-2",
      null,
      { timeout: 5000 },
    );
    await page.keyboard.press("Enter"); // empty debit -> credit
    await page.waitForFunction(
      () =>
        document.activeElement
          ?.closest("[data-cell]")
          ?.getAttribute("data-cell") === "1-3",
      null,
      { timeout: 5000 },
    );
    await page.keyboard.press("=");
    // The cell shows the amount once the editor has rendered the change.
    await waitForInputValue(
      page.locator('[data-cell="1-3"] input'),
      (v) => v === "1234.56",
      "'=' balances the voucher",
    );
    await page.getByTestId("balance-chip").getByText("借贷平衡").waitFor();
    await page.getByText("1,234.56").first().waitFor();

    await page
      .getByRole("button", { name: "保存", exact: true })
      .first()
      .click();
    await toast(page, "新增成功");
    await page.getByRole("heading", { name: "凭证列表" }).waitFor();

    const list = await api(
      page,
      "finance/accounting/vouchers/list?pageNum=1&pageSize=5&summary=键盘录入",
    );
    assert.equal(list.total, 1);
    const voucher = list.rows[0];
    assert.equal(voucher.voucherStatus, 1);
    assert.equal(voucher.entries.length, 2);
    assert.equal(voucher.debitTotal, 1234.56);
    const id = voucher.voucherId;

    // The preparer may not review it.
    await selectVoucher(page, id);
    await page.getByRole("button", { name: "审核", exact: true }).click();
    await page
      .getByText(/不能审核自己制单的凭证/)
      .first()
      .waitFor();

    // The second user reviews it.
    const r = suite.sessions.reviewer.page;
    await open(r, "凭证列表");
    await selectVoucher(r, id);
    await r.getByRole("button", { name: "审核", exact: true }).click();
    await toast(r, "审核凭证成功");

    // The preparer posts it and sees it posted.
    await page
      .getByRole("button", { name: "搜索", exact: true })
      .first()
      .click();
    await selectVoucher(page, id);
    await page.getByRole("button", { name: "过账", exact: true }).click();
    await toast(page, "过账凭证成功");
    const row = page.locator(`tr[data-voucher-id="${id}"]`).first();
    await row.getByText("已过账").waitFor();
    await row.getByText("复核会计").waitFor();
    await page.screenshot({
      path: path.join(artifactsDir, "accounting-vouchers.png"),
    });

    const after = await api(page, `finance/accounting/vouchers/${id}`);
    assert.equal(after.voucherStatus, 3);
    assert.deepEqual(errors, []);
  });
});
