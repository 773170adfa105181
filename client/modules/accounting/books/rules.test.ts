import { describe, expect, it } from "vitest";
import {
  amountsOf,
  balanceMap,
  balanceOf,
  balanceRows,
  balanceTotals,
  byLineNumber,
  choosePeriod,
  chooseSubjects,
  directionKind,
  formatReportAmount,
  monthOptions,
  voucherNoText,
  type SubjectRecord,
} from "./rules";

describe("direction chips", () => {
  it.each([
    ["借", "debit"],
    ["debit", "debit"],
    ["1", "debit"],
    ["2", "credit"],
    ["credit", "credit"],
    ["贷", "credit"],
    ["平", "balanced"],
    ["", "none"],
    [undefined, "none"],
    [null, "none"],
  ])("%j is %s", (value, kind) => {
    expect(directionKind(value)).toBe(kind);
  });
});

describe("report amounts", () => {
  it.each<[unknown, string, string]>([
    [1234567, "10000", "123.4567"],
    [1234567, "1000", "1,234.5670"],
    [1234567, "1", "1,234,567.00"],
    [-50, "1", "-50.00"],
    ["1,234.565", "1", "1,234.57"],
    [0.1 + 0.2, "1", "0.30"],
    ["123456789012345.67", "10000", "12,345,678,901.2346"],
    [undefined, "1", "0.00"],
    [undefined, "1000", "0.00"],
    ["abc", "10000", "0.00"],
  ])("%j in unit %s shows %s", (value, unit, text) => {
    expect(formatReportAmount(value, unit)).toBe(text);
  });

  it("sorts lines by line number, a missing one counting 0", () => {
    expect(byLineNumber([{ lineNumber: 3 }, {}, { lineNumber: "2" }]).map((l) => l.lineNumber)).toEqual([
      undefined,
      "2",
      3,
    ]);
  });

  it("offers thirteen months from the current one back", () => {
    const months = monthOptions(new Date(2025, 0, 15));
    expect(months).toHaveLength(13);
    expect(months[0]).toEqual({ value: "202501", label: "2025年01月" });
    expect(months[12].value).toBe("202401");
  });
});

describe("choosing the period and the subjects", () => {
  const periods = [
    { periodId: 1, periodCode: "202501" },
    { periodId: 2, periodCode: "202502" },
    { periodId: 3, periodCode: "202412" },
  ];
  it.each<[string, typeof periods, string | undefined, unknown]>([
    ["the greatest code without a current one", periods, undefined, 2],
    ["the chosen one", periods, "3", 3],
    ["the current one", [...periods, { periodId: 4, periodCode: "202401", isCurrent: 1 } as never], undefined, 4],
    ["the current one when the chosen one is gone", [...periods, { periodId: 4, isCurrent: 1 } as never], "9", 4],
    ["none from nothing", [], undefined, undefined],
  ])("%s", (_name, list, chosen, id) => {
    expect(choosePeriod(list, chosen)?.periodId).toBe(id);
  });

  it("shows enabled subjects with a code, and a disabled one only when chosen", () => {
    const subjects = [
      { subjectId: 1, subjectCode: "1001" },
      { subjectId: 3, subjectCode: "9999", status: 0 },
      { subjectId: 4, subjectCode: "" },
      { subjectId: 5, subjectCode: "1002", status: 1 },
    ];
    expect(chooseSubjects(subjects).map((s) => s.subjectId)).toEqual([1, 5]);
    expect(chooseSubjects(subjects, "3").map((s) => s.subjectId)).toEqual([3]);
  });
});

describe("balance answers", () => {
  it.each<[unknown, bigint]>([
    [12.5, 1250n],
    ["7", 700n],
    ["1,234.50", 123450n],
    ["x", 0n],
    [{ balance: "3.005" }, 301n],
    [{ balance: null }, 0n],
    [null, 0n],
  ])("a single answer %j is %s cents", (answer, cents) => {
    expect(balanceOf(answer)).toBe(cents);
  });

  it("reads the batch map from balances, data or the answer, a missing code as 0", () => {
    expect(balanceMap({ balances: { a: 1 } })).toEqual({ a: 1 });
    expect(balanceMap({ data: { a: 2 } })).toEqual({ a: 2 });
    expect(balanceMap({ a: 3 })).toEqual({ a: 3 });
    expect(amountsOf(balanceMap({ balances: { "1001": 0.1, "2202": "x" } }), ["1001", "2202", "3001"])).toEqual({
      "1001": 10n,
      "2202": 0n,
      "3001": 0n,
    });
  });
});

describe("the subject balance table", () => {
  // A balanced book: cash 1001 (with bank 1002 and its child 100201) on the
  // debit side, payables 2202 on the credit side.
  const subjects: SubjectRecord[] = [
    { subjectId: 1, subjectCode: "1001", subjectName: "现金", direction: 1, parentCode: "0" },
    { subjectId: 2, subjectCode: "1002", subjectName: "银行存款", direction: 1 },
    { subjectId: 3, subjectCode: "100201", subjectName: "工行", direction: 1, parentCode: "1002" },
    { subjectId: 4, subjectCode: "2202", subjectName: "应付账款", direction: 2, parentCode: "" },
    { subjectId: 5, subjectCode: "220201", subjectName: "供应商A", parentCode: "2202", direction: "2" },
  ];
  const amounts: Record<string, bigint>[] = [
    { "1001": 10n, "1002": 490n, "100201": 490n, "2202": 500n, "220201": 500n },
    { "1001": 10n, "1002": 20n, "100201": 20n },
    { "2202": 30n, "220201": 30n },
    { "1001": 20n, "1002": 510n, "100201": 510n, "2202": 530n, "220201": 530n },
  ];

  it("splits balances by direction: a credit subject's opening stands under credit, a subject without one counts debit", () => {
    const rows = balanceRows(subjects, "202501", amounts);
    expect(rows[3]).toMatchObject({ beginDebit: 0n, beginCredit: 500n, endCredit: 530n, parentCode: "" });
    expect(rows[1]).toMatchObject({ direction: 1, beginDebit: 490n, parentCode: "" });
    expect(rows[4]).toMatchObject({ direction: 2, beginCredit: 500n, parentCode: "2202" });
  });

  it("adds the top of each branch only, so a balanced book's debits equal its credits", () => {
    const totals = balanceTotals(balanceRows(subjects, "202501", amounts));
    expect(totals).toEqual({
      beginDebit: 500n,
      beginCredit: 500n,
      debitTotal: 30n,
      creditTotal: 30n,
      endDebit: 530n,
      endCredit: 530n,
    });
  });

  it("a child shown without its parent (the subject filter) is a top of its own", () => {
    const totals = balanceTotals(balanceRows([subjects[2]], "202501", amounts));
    expect(totals.beginDebit).toBe(490n);
  });
});

describe("voucher number cell", () => {
  it.each([
    ["记", 12, "记-12"],
    ["", 12, "12"],
    [undefined, 7, "7"],
    ["记", undefined, "记-—"],
  ])("type %j and number %j show %s", (type, no, text) => {
    expect(voucherNoText(type, no)).toBe(text);
  });
});
