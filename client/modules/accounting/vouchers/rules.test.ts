import { describe, expect, it } from "vitest";
import {
  autoBalanceLine,
  balancingAmount,
  blankLine,
  buildVoucher,
  flattenVouchers,
  isBalanced,
  pageCount,
  saveProblem,
  selectedVoucherIds,
  statusView,
  totals,
  type EditorLine,
} from "./rules";

const line = (d: string, c: string, summary = "x", subjectId = "1"): EditorLine => ({
  summary,
  subjectId,
  debitAmount: d,
  creditAmount: c,
});

describe("voucher list", () => {
  it("spreads a voucher over its lines and keeps one row for a voucher without lines", () => {
    const rows = flattenVouchers([
      { voucherId: 7, entries: [{ entryId: 1 }, { entryId: 2 }, {}] },
      { voucherId: 8, entries: [] },
    ]);
    // A line without an id takes its index (here 2) in its place.
    expect(rows.map((r) => r.id)).toEqual(["7-1", "7-2", "7-2", "8-0"]);
    expect(rows[0]).toMatchObject({ rowspan: 3, isFirst: true });
    expect(rows[1]).toMatchObject({ rowspan: 3, isFirst: false });
    expect(rows[3]).toMatchObject({ rowspan: 1, isFirst: true, summary: undefined });
  });

  it("acts on distinct vouchers of rows on screen, in the order selected", () => {
    const rows = flattenVouchers([
      { voucherId: 1, entries: [{ entryId: 1 }, { entryId: 2 }, { entryId: 3 }] },
      { voucherId: 2, entries: [{ entryId: 4 }, { entryId: 5 }, { entryId: 6 }] },
    ]);
    expect(selectedVoucherIds(["2-4", "1-1", "1-2", "2-5", "9-9"], rows)).toEqual([2, 1]);
  });

  it("status chips and page counts", () => {
    expect(statusView(1)).toEqual({ key: "status.1", color: "warning" });
    expect(statusView(7)).toEqual({ key: "status.unknown", color: "default" });
    expect(statusView(undefined).key).toBe("status.unknown");
    expect(pageCount(25, 10)).toBe(3);
    expect(pageCount(0, 10)).toBe(1);
  });
});

describe("voucher editor", () => {
  it("balances the difference on the other side", () => {
    const lines = [line("100", ""), line("", "60"), blankLine(), blankLine()];
    expect(isBalanced(lines)).toBe(false);
    expect(autoBalanceLine(lines, "自动平衡")).toEqual({ summary: "自动平衡", debitAmount: "", creditAmount: "40" });
    expect(autoBalanceLine([line("", "115.5"), line("100", "")], "a")?.debitAmount).toBe("15.5");
    expect(autoBalanceLine([line("100.004", ""), line("", "100")], "a")).toBeUndefined();
    expect(totals([line("0.1", ""), line("0.2", ""), line("abc", ""), line("1e999", "")]).debit).toBe(0.3);
  });

  it("the '=' key fills what the line needs", () => {
    const lines = [line("100", ""), line("", "30"), line("", "")];
    expect(balancingAmount(lines, 2, "credit")).toBe("70");
    expect(balancingAmount(lines, 2, "debit")).toBe("");
  });

  it("sends only filled lines, renumbered, and checks in order", () => {
    const header = { voucherType: "记", voucherNo: "3", voucherDate: "2026-01-05", voucherStatus: 1 };
    const lines = [line("100", ""), blankLine(), line("", "100")];
    const body = buildVoucher(header, lines, 1);
    expect(body.entries).toEqual([
      { entryNo: 1, summary: "x", subjectId: "1", debitAmount: 100, creditAmount: 0 },
      { entryNo: 2, summary: "x", subjectId: "1", debitAmount: 0, creditAmount: 100 },
    ]);
    expect(body).not.toHaveProperty("voucherId");
    expect(saveProblem(header, [blankLine()])).toBe("create.validateNeedEntry");
    expect(saveProblem({ ...header, voucherNo: " " }, lines)).toBe("create.validateNeedVoucherNo");
    expect(saveProblem(header, [{ ...blankLine(), summary: "only" }])).toBe("create.validateNeedTotalAmount");
    expect(saveProblem(header, lines)).toBeUndefined();
  });
});
