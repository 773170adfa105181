import { describe, expect, it } from "vitest";
import {
  balanceMap,
  balanceOf,
  balanceRows,
  balanceTotals,
  choosePeriod,
  chooseSubjects,
  directionKind,
  formatReportAmount,
  monthOptions,
  voucherNoText,
} from "./rules";

describe("books page rules", () => {
  it("reads balance directions", () => {
    expect(["借", "debit", "1"].map(directionKind)).toEqual(["debit", "debit", "debit"]);
    expect(["2", "credit", "贷"].map(directionKind)).toEqual(["credit", "credit", "credit"]);
    expect(["", undefined, null].map(directionKind)).toEqual(["none", "none", "none"]);
    expect(directionKind("平")).toBe("balanced");
  });

  it("offers thirteen months from the current one back", () => {
    const months = monthOptions(new Date(2025, 0, 15));
    expect(months).toHaveLength(13);
    expect(months[0]).toEqual({ value: "202501", label: "2025年01月" });
    expect(months[12].value).toBe("202401");
  });

  it("formats report amounts by unit", () => {
    expect(formatReportAmount(1234567, "10000")).toBe("123.4567");
    expect(formatReportAmount(1234567, "1")).toBe("1,234,567.00");
    expect(formatReportAmount(-50, "1")).toBe("-50.00");
    for (const unit of ["1", "1000", "10000"]) expect(formatReportAmount(undefined, unit)).toBe("0.00");
  });

  it("chooses the period: chosen, else current, else the greatest code", () => {
    const periods = [
      { periodId: 1, periodCode: "202501" },
      { periodId: 2, periodCode: "202502" },
      { periodId: 3, periodCode: "202412" },
    ];
    expect(choosePeriod(periods)?.periodCode).toBe("202502");
    expect(choosePeriod(periods, "3")?.periodCode).toBe("202412");
    expect(choosePeriod([...periods, { periodId: 4, periodCode: "202401", isCurrent: 1 }])?.periodId).toBe(4);
    expect(choosePeriod([])).toBeUndefined();
  });

  it("builds the subject balance rows and totals", () => {
    const subjects = chooseSubjects([
      { subjectId: 1, subjectCode: "1001", subjectName: "现金", direction: 1 },
      { subjectId: 2, subjectCode: "2202", subjectName: "应付", direction: 2 },
      { subjectId: 3, subjectCode: "9999", status: 0 },
      { subjectId: 4, subjectCode: "" },
      { subjectId: 5, subjectCode: "1002" },
    ]);
    expect(subjects.map((s) => s.subjectId)).toEqual([1, 2, 5]);
    const amounts: Record<string, number>[] = [
      { "1001": 10, "2202": 500 },
      { "1001": 0.1 },
      { "2202": 0.2 },
      { "1001": 10.1, "2202": 500.2 },
    ];
    const rows = balanceRows(subjects, "202501", amounts);
    expect(rows[1]).toMatchObject({ beginDebit: 0, beginCredit: 500, endCredit: 500.2 });
    expect(rows[2]).toMatchObject({ direction: 1, beginDebit: 0, endDebit: 0 });
    expect(balanceTotals(rows)).toEqual({
      beginDebit: 10,
      beginCredit: 500,
      debitTotal: 0.1,
      creditTotal: 0.2,
      endDebit: 10.1,
      endCredit: 500.2,
    });
    expect(chooseSubjects([{ subjectId: 3, subjectCode: "9999", status: 0 }], "3")).toHaveLength(1);
  });

  it("reads balance answers", () => {
    expect(balanceOf(12.5)).toBe(12.5);
    expect(balanceOf("7")).toBe(7);
    expect(balanceOf("x")).toBe(0);
    expect(balanceOf({ balance: "3" })).toBe(3);
    expect(balanceMap({ balances: { a: 1 } })).toEqual({ a: 1 });
    expect(balanceMap({ data: { a: 2 } })).toEqual({ a: 2 });
    expect(balanceMap({ a: 3 })).toEqual({ a: 3 });
  });

  it("writes voucher numbers", () => {
    expect(voucherNoText("记", 12)).toBe("记-12");
    expect(voucherNoText("", 12)).toBe("12");
    expect(voucherNoText("记", undefined)).toBe("记-—");
  });
});
