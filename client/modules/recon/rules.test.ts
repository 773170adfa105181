import { describe, expect, it } from "vitest";
import { decideRate, editorStart, hasOwnRate, rateRequest, rowsAfterSave, type RateRow } from "./rules";

const own: RateRow = { id: "r1", symbol: "$", name: "USD", price: "710.5", myprice: "712", utctime: 1 };
const none: RateRow = { id: "", symbol: "€", name: "EUR", price: "780.1", myprice: null, utctime: 2 };

describe("exchange rate editor", () => {
  it("knows an own rate by a non-empty id", () => {
    expect([hasOwnRate(own), hasOwnRate(none), hasOwnRate({ name: "JPY" })]).toEqual([true, false, false]);
  });

  it("starts with the own rate, else the published one", () => {
    expect([editorStart(own), editorStart(none)]).toEqual(["712", "780.1"]);
  });

  it.each([
    [own, "0", "delete"],
    [own, "", "delete"],
    [own, " -3 ", "delete"],
    [own, "abc", "invalid"],
    [own, "715.25", "set"],
    [none, "0", "invalid"],
    [none, "", "invalid"],
    [none, "-1", "invalid"],
    [none, "1e400", "invalid"],
    [none, "781", "set"],
  ])("for %j the input %j means %s", (row, input, kind) => {
    expect(decideRate(row, input).kind).toBe(kind);
  });

  it("sends the typed rate as both rates, 0 and 0 with the id for a deletion, and no id without an own rate", () => {
    expect(rateRequest(own, { kind: "delete" }, "2024-05-01")).toEqual({
      id: "r1",
      symbol: "$",
      name: "USD",
      price: 0,
      myprice: 0,
      utctime: 1,
      byday: "2024-05-01",
    });
    const first = rateRequest(none, { kind: "set", rate: 781 }, "2024-05-01");
    expect(first).not.toHaveProperty("id");
    expect(first).toMatchObject({ price: 781, myprice: 781, name: "EUR" });
  });

  it("changes an existing own rate in place, and reloads after a deletion or a first own rate", () => {
    const rows = [own, none];
    expect(rowsAfterSave(rows, own, { kind: "set", rate: 720 })?.map((r) => r.myprice)).toEqual([720, null]);
    expect(rowsAfterSave(rows, own, { kind: "delete" })).toBeUndefined();
    expect(rowsAfterSave(rows, none, { kind: "set", rate: 781 })).toBeUndefined();
  });
});
