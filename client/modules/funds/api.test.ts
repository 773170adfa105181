import { describe, expect, it } from "vitest";
import { monthTotalsOf, type MonthTotal } from "./api";

describe("month totals are read per currency", () => {
  it.each<[string, unknown, MonthTotal[]]>([
    [
      "several currencies: one line each, no top-level total",
      {
        byCurrency: [
          { currency: "CNY", insum: "10.00", outsum: 2 },
          { currency: "USD", insum: 0, outsum: "5.5" },
        ],
      },
      [
        { currency: "CNY", income: "10.00", expense: 2 },
        { currency: "USD", income: 0, expense: "5.5" },
      ],
    ],
    [
      "one currency given both ways: the line of byCurrency",
      { currency: "USD", insum: 1, outsum: 2, byCurrency: [{ currency: "USD", insum: 1, outsum: 2 }] },
      [{ currency: "USD", income: 1, expense: 2 }],
    ],
    [
      "an answer without byCurrency: its pair",
      { insum: 3, outsum: 4 },
      [{ currency: undefined, income: 3, expense: 4 }],
    ],
    ["no answer: one empty line", undefined, [{ currency: undefined, income: undefined, expense: undefined }]],
  ])("%s", (_case, answer, lines) => {
    expect(monthTotalsOf(answer)).toEqual(lines);
  });
});
