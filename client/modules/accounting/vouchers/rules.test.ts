import { describe, expect, it } from "vitest";
import {
  autoBalanceLine,
  balancingAmount,
  blankLine,
  buildVoucher,
  editorLinesOf,
  flattenVouchers,
  isBalanced,
  pageCount,
  periodOf,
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

  it.each<[unknown, string, string]>([
    [0, "status.0", "default"],
    [1, "status.1", "warning"],
    ["3", "status.3", "primary"],
    [4, "status.4", "danger"],
    [7, "status.unknown", "default"],
    [undefined, "status.unknown", "default"],
  ])("status %j shows %s in %s", (status, key, color) => {
    expect(statusView(status)).toEqual({ key, color });
  });

  it.each([
    [25, 3],
    [20, 2],
    [0, 1],
  ])("%i vouchers make %i pages of 10", (total, pages) => {
    expect(pageCount(total, 10)).toBe(pages);
  });
});

describe("editor totals and balance", () => {
  it.each<[string, EditorLine[], bigint, bigint, boolean]>([
    ["100 against 60", [line("100", ""), line("", "60"), blankLine()], 10000n, 6000n, false],
    ["0.1 + 0.2 against 0.3", [line("0.1", ""), line("0.2", ""), line("", "0.3")], 30n, 30n, true],
    ["typed 1.005 counts 1.01, as the formatter and the server say", [line("1.005", "")], 101n, 0n, false],
    ["thousands separators count", [line("1,234.50", ""), line("", "1234.5")], 123450n, 123450n, true],
    ["unreadable amounts count 0", [line("abc", ""), line("1e999", ""), line("", " ")], 0n, 0n, true],
    ["a difference below a cent balances", [line("100.004", ""), line("", "100")], 10000n, 10000n, true],
    ["negative amounts", [line("-50", ""), line("", "-50")], -5000n, -5000n, true],
    [
      "fifteen digits",
      [line("9999999999999.99", ""), line("", "9999999999999.98")],
      999999999999999n,
      999999999999998n,
      false,
    ],
  ])("%s", (_name, lines, debit, credit, balanced) => {
    expect(totals(lines)).toEqual({ debit, credit });
    expect(isBalanced(lines)).toBe(balanced);
  });

  it.each<[string, EditorLine[], Partial<EditorLine> | undefined]>([
    [
      "debit over credit: the rest on credit",
      [line("100", ""), line("", "60")],
      { debitAmount: "", creditAmount: "40" },
    ],
    [
      "credit over debit: the rest on debit, unrounded",
      [line("", "115.5"), line("100", "")],
      { debitAmount: "15.5", creditAmount: "" },
    ],
    ["0.1 + 0.2 against 0.31", [line("0.1", ""), line("0.2", ""), line("", "0.31")], { debitAmount: "0.01" }],
    ["balanced: nothing", [line("100.004", ""), line("", "100")], undefined],
  ])("auto balance, %s", (_name, lines, expected) => {
    const added = autoBalanceLine(lines, "自动平衡");
    if (expected === undefined) expect(added).toBeUndefined();
    else {
      expect(added).toMatchObject({ summary: "自动平衡", ...expected });
      expect(isBalanced([...lines, added!])).toBe(true);
    }
  });

  it("the '=' key fills what the line needs on its side", () => {
    const lines = [line("100", ""), line("", "30"), line("", "")];
    expect(balancingAmount(lines, 2, "credit")).toBe("70");
    expect(balancingAmount(lines, 2, "debit")).toBe("");
    expect(balancingAmount([line("0.1", ""), line("0.2", ""), line("", "")], 2, "credit")).toBe("0.3");
  });
});

describe("saving", () => {
  const header = { voucherType: "记", voucherNo: "3", voucherDate: "2026-01-05", voucherStatus: 1 };

  it("sends only filled lines, renumbered, with exact amounts and totals", () => {
    const lines = [line("1,000.005", ""), blankLine(), line("", "0.1"), line("", "0.2"), line("", "999.71")];
    const body = buildVoucher(header, lines, 0);
    expect(body).toMatchObject({ voucherStatus: 0, totalAmount: 1000.01, debitTotal: 1000.01, creditTotal: 1000.01 });
    expect((body.entries as Record<string, unknown>[]).map((e) => [e.entryNo, e.debitAmount, e.creditAmount])).toEqual([
      [1, 1000.01, 0],
      [2, 0, 0.1],
      [3, 0, 0.2],
      [4, 0, 999.71],
    ]);
    expect(body).not.toHaveProperty("voucherId");
  });

  it.each<[string, typeof header, EditorLine[], string | undefined]>([
    ["no filled line", header, [blankLine()], "create.validateNeedEntry"],
    ["a blank number", { ...header, voucherNo: " " }, [line("1", "")], "create.validateNeedVoucherNo"],
    ["no date", { ...header, voucherDate: "" }, [line("1", "")], "create.validateNeedVoucherDate"],
    ["a summary only: total 0", header, [{ ...blankLine(), summary: "only" }], "create.validateNeedTotalAmount"],
    ["amounts below a cent: total 0", header, [line("0.004", "")], "create.validateNeedTotalAmount"],
    ["a voucher to send", header, [line("1", ""), line("", "1")], undefined],
  ])("checks in order: %s", (_name, h, lines, problem) => {
    expect(saveProblem(h, lines)).toBe(problem);
  });

  it("loads amounts as texts, zero or missing ones empty", () => {
    const lines = editorLinesOf([
      { entryId: 1, summary: "a", subjectId: 5, debitAmount: 12.5, creditAmount: 0 },
      { entryId: 2, debitAmount: "0.00", creditAmount: "1,000.00" },
    ]);
    expect(lines.map((l) => [l.debitAmount, l.creditAmount, l.subjectId])).toEqual([
      ["12.5", "", "5"],
      ["", "1,000.00", undefined],
    ]);
  });

  it.each([
    ["2026-03-09", { year: 2026, period: 3 }],
    ["2026-13-01", undefined],
    ["", undefined],
  ])("the period of %j", (date, period) => {
    expect(periodOf(date)).toEqual(period);
  });
});
