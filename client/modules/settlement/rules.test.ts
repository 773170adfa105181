import { describe, expect, it } from "vitest";
import { formatDate } from "../../core/api";
import { recordsPage } from "./api";
import {
  channelOrderFault,
  channelOrderFormOf,
  channelOrderRequest,
  currencyOf,
  invoiceFault,
  invoiceFormOf,
  invoiceRequest,
  invoiceStatusColour,
  monthlyRowKey,
  newChannelOrderForm,
  newInvoiceForm,
  orderOf,
  overviewRows,
  settleStatusColour,
  summaryRowKey,
  unconvertedOf,
  utcToday,
} from "./rules";

describe("monthly overview", () => {
  it("pivots months into rows and leaves a category without a map empty in every row", () => {
    const rows = overviewRows({
      times: ["2024-01", "2024-02"],
      maps: { converted_total: { "2024-01": "10.5", "2024-02": 3 }, out_fba: { "2024-02": -2 } },
    });
    expect(rows.map((r) => r.month)).toEqual(["2024-01", "2024-02"]);
    expect(rows.map((r) => r.amounts.converted_total)).toEqual(["10.5", 3]);
    expect(rows.map((r) => r.amounts.out_fba)).toEqual([undefined, -2]);
    expect(rows.map((r) => r.amounts.out_adv)).toEqual([undefined, undefined]);
  });

  it("has no rows without months", () => {
    expect(overviewRows({ times: [], maps: { in_sum: { "2024-01": 1 } } })).toEqual([]);
  });
});

describe("rows", () => {
  it.each([
    [{ amazonOrderId: "111-1", orderId: "o-1" }, "111-1"],
    [{ amazonOrderId: "", orderId: "o-1" }, "o-1"],
    [{ amazonOrderId: null, orderId: null }, undefined],
    [{}, undefined],
  ])("the order of %j is %s", (row, expected) => {
    expect(orderOf(row)).toBe(expected);
  });

  it.each([
    [["EUR"], "USD", "EUR"],
    [[undefined, "EUR"], "USD", "EUR"],
    [[null, ""], "USD", "USD"],
    [[" "], "CNY", "CNY"],
    [[undefined], undefined, undefined],
  ])("the currency of %j with fallback %s is %s", (codes, fallback, expected) => {
    expect(currencyOf(codes, fallback)).toBe(expected);
  });

  it("keys summary rows by dimension, else by position", () => {
    expect([summaryRowKey("SKU-1", 0), summaryRowKey("", 1), summaryRowKey(null, 2)]).toEqual(["SKU-1", "s-1", "s-2"]);
  });

  it("keeps two monthly rows of the same month and marketplace apart", () => {
    const a = monthlyRowKey({ month: "2024-03", marketplaceName: "US" }, 0);
    const b = monthlyRowKey({ month: "2024-03", marketplaceName: "US" }, 1);
    expect(a).not.toBe(b);
    expect(monthlyRowKey({ id: 7, month: "2024-03" }, 0)).toBe("7");
  });

  it("reads list answers: records and a numeric total, anything else empty and 0", () => {
    expect(recordsPage({ records: [{ a: 1 }], total: 9 })).toEqual({ rows: [{ a: 1 }], total: 9 });
    expect(recordsPage({ records: "x", total: "9" })).toEqual({ rows: [], total: 0 });
    expect(recordsPage(undefined)).toEqual({ rows: [], total: 0 });
  });
});

describe("status chips", () => {
  it.each([
    ["pending", "warning"],
    ["paid", "success"],
    ["overdue", "danger"],
    ["void", "default"],
  ])("invoice %s is %s", (status, colour) => expect(invoiceStatusColour(status)).toBe(colour));

  it.each([
    ["settled", "success"],
    ["unsettled", "warning"],
    ["partial", "warning"],
    ["other", "default"],
  ])("settlement %s is %s", (status, colour) => expect(settleStatusColour(status)).toBe(colour));
});

describe("ad invoice form", () => {
  it.each([
    [{ invoiceNumber: "  " }, "invoiceNumber"],
    [{ invoiceNumber: "A1", amount: "-1" }, "amount"],
    [{ invoiceNumber: "A1", amount: "abc" }, "amount"],
    [{ invoiceNumber: "A1", amount: "0" }, undefined],
    [{ invoiceNumber: "A1", amount: "" }, undefined],
    [{ invoiceNumber: "A1", amount: "12.30" }, undefined],
  ])("%j is refused by %s", (values, fault) => {
    expect(invoiceFault({ ...newInvoiceForm("2024-05-01"), ...values })).toBe(fault);
  });

  it("starts with today (UTC), USD and pending", () => {
    const form = newInvoiceForm();
    expect(form).toMatchObject({ issueDate: utcToday(), currency: "USD", status: "pending", amount: "" });
    expect(utcToday(new Date("2024-05-01T23:30:00-05:00"))).toBe("2024-05-02");
  });

  it("sends trimmed values, the amount as a number, the empty ones left out, id only when editing", () => {
    const form = { ...newInvoiceForm("2024-05-01"), invoiceNumber: " INV-9 ", amount: "" };
    expect(invoiceRequest(form)).toEqual({
      invoiceNumber: "INV-9",
      issueDate: "2024-05-01",
      amount: 0,
      currency: "USD",
      status: "pending",
    });
    expect(invoiceRequest({ ...form, amount: "88.8", notes: "n" }, 5)).toMatchObject({
      id: 5,
      amount: 88.8,
      notes: "n",
    });
  });

  it("edits a listed invoice with its dates cut to the day and missing texts empty", () => {
    expect(
      invoiceFormOf({
        invoiceNumber: "A",
        billingPeriodStart: "2024-04-01T00:00:00Z",
        billingPeriodEnd: null,
        issueDate: "2024-05-01 10:00:00",
        amount: 12,
        currency: "EUR",
        status: "paid",
      }),
    ).toMatchObject({
      marketplaceName: "",
      notes: "",
      billingPeriodStart: "2024-04-01",
      billingPeriodEnd: "",
      issueDate: "2024-05-01",
      amount: "12",
      currency: "EUR",
    });
  });

  it("shows a missing billing period as two dashes", () => {
    expect(`${formatDate(undefined)} ~ ${formatDate(null)}`).toBe("— ~ —");
  });
});

describe("channel order form", () => {
  it.each([
    [{ orderNo: "" }, "orderNo"],
    [{ orderNo: "S1", amount: "-5" }, "amount"],
    [{ orderNo: "S1", amount: "" }, undefined],
  ])("%j is refused by %s", (values, fault) => {
    expect(channelOrderFault({ ...newChannelOrderForm("2024-05-01"), ...values })).toBe(fault);
  });

  it("sends fee and net as numbers (0 when not numeric), net as entered, the channel as its value", () => {
    const form = {
      ...newChannelOrderForm("2024-05-01"),
      channel: "self",
      orderNo: " S-1 ",
      amount: "100",
      feeAmount: "abc",
      netAmount: "7",
    };
    expect(channelOrderRequest(form)).toEqual({
      channel: "self",
      orderNo: "S-1",
      orderDate: "2024-05-01",
      amount: 100,
      currency: "USD",
      feeAmount: 0,
      netAmount: 7,
      status: "pending",
      settleStatus: "unsettled",
    });
  });

  it("keeps the currency and status of an edited order", () => {
    const form = channelOrderFormOf({
      id: 3,
      orderNo: "E1",
      currency: "EUR",
      status: "shipped",
      orderDate: "2024-02-03T04:05:06Z",
    });
    expect(channelOrderRequest(form, 3)).toMatchObject({
      id: 3,
      currency: "EUR",
      status: "shipped",
      orderDate: "2024-02-03",
    });
  });
});

describe("lines without a rate", () => {
  it.each([
    [{ unconverted: { lines: 12, currencies: ["SEK"] } }, { lines: 12, currencies: ["SEK"] }],
    [{ unconverted: { lines: 0, currencies: [] } }, undefined],
    [{ unconverted: { lines: "3" } }, { lines: 3, currencies: [] }],
    [{}, undefined],
    [null, undefined],
  ])("%j warns of %j", (answer, expected) => {
    expect(unconvertedOf(answer)).toEqual(expected);
  });
});
