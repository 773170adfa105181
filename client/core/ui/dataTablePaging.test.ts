import { describe, expect, it } from "vitest";
import { cellText, pagingInfo } from "./dataTablePaging";

describe("DataTable paging", () => {
  it.each([
    [1, 20, 0, { pages: 1 }],
    [3, 20, 45, { pages: 3, range: { start: 41, end: 45, total: 45 } }],
    [1, 20, 20, { pages: 1, range: { start: 1, end: 20, total: 20 } }],
  ])("page %i of size %i with total %i", (page, size, total, expected) => {
    expect(pagingInfo(page, size, total)).toEqual(expected);
  });

  it("shows a dash for none and text for other values", () => {
    expect([cellText(null), cellText(undefined), cellText(0), cellText("x"), cellText(true)]).toEqual([
      "—",
      "—",
      0,
      "x",
      "true",
    ]);
  });
});
