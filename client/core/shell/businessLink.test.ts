import { describe, expect, it } from "vitest";
import { parseBusinessLink } from "./businessLink";

describe("business links", () => {
  it.each([
    [
      "korvex-finance://business?view=profit&shopId=12&from=2026-01-01&to=2026-01-31&evil=1",
      "/business?view=profit&shopId=12&from=2026-01-01&to=2026-01-31",
    ],
    ["korvex-finance://business?sku=A%20B&view=costs", "/business?view=costs&sku=A+B"],
    ["korvex-finance://business?view=other", undefined],
    ["korvex-finance://business/x?view=profit", undefined],
    ["korvex-finance://business?view=profit#frag", undefined],
    ["korvex-finance://elsewhere?view=profit", undefined],
    ["https://business?view=profit", undefined],
    ["korvex-finance://business?view=profit&from=2026-1-1", undefined],
    ["korvex-finance://business?view=profit&from=2026-02-01&to=2026-01-31", undefined],
    ["korvex-finance://business?view=profit&sku=a%0Ab", undefined],
    [`korvex-finance://business?view=profit&sku=${"x".repeat(257)}`, undefined],
    ["not a link", undefined],
  ])("%s", (link, expected) => {
    expect(parseBusinessLink(link)).toBe(expected);
  });
});
