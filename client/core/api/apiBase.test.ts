import { describe, expect, it } from "vitest";
import { joinApiPath, resolveApiBase } from "./apiBase";

describe("resolveApiBase", () => {
  it.each([
    ["", "http://127.0.0.1:41000", "http://127.0.0.1:41000/api/v1"],
    [undefined, "korvex-app://finance", "korvex-app://finance/api/v1"],
    ["  ", "http://localhost:5111", "http://localhost:5111/api/v1"],
    ["http://127.0.0.1:8710", "korvex-app://finance", "http://127.0.0.1:8710/api/v1"],
    ["https://api.example.test/", "http://localhost:5111", "https://api.example.test/api/v1"],
  ])("origin %j on page %s gives %s", (origin, page, expected) => {
    expect(resolveApiBase(origin, page)).toBe(expected);
  });
});

describe("joinApiPath", () => {
  it("treats finance/x and /finance/x alike", () => {
    expect(joinApiPath("http://h/api/v1", "finance/x")).toBe("http://h/api/v1/finance/x");
    expect(joinApiPath("http://h/api/v1", "/finance/x")).toBe("http://h/api/v1/finance/x");
  });
});
