import { describe, expect, it } from "vitest";
import { appendLine, removeLineAt } from "./lines";

describe("master-detail lines", () => {
  it("deleting the second of three lines leaves the first and third in order", () => {
    expect(removeLineAt(["a", "b", "c"], 1)).toEqual(["a", "c"]);
  });

  it("adds a line at the end", () => {
    expect(appendLine(["a"], "b")).toEqual(["a", "b"]);
  });
});
