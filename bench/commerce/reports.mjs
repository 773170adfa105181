// Latency of the settlement report endpoints through HTTP against a loaded
// server: each call is repeated and its p50 and p99 printed.
//
//   node bench/commerce/reports.mjs ORIGIN TOKEN [repeats]
import { jsonClient, measure as measureCalls } from "../lib/latency.mjs";

const [origin, token, repeatsArg] = process.argv.slice(2);
const repeats = Number(repeatsArg ?? 60);
const call = jsonClient(`${origin}/api/v1/finance/erp/`, { Authorization: `Bearer ${token}` });
const measure = (name, path, body, n = repeats) =>
  measureCalls(name, n, () => call(path, body), { warm: true, width: 48 });

const all = await call("settlement-transactions/list", { page: 1, limit: 20 });
const overview = await call("settlement/getSummaryMonth", {});
const from = overview.times[0];
const to = overview.times[overview.times.length - 1];
const line = all.records.find((r) => r.amazonOrderId) ?? all.records[0];
const sku = all.records.find((r) => r.sku)?.sku ?? "";
console.log(`settlement lines ${all.total}, months ${from} .. ${to}, unconverted ${overview.unconverted.lines}`);

await measure("overview of a year (getSummaryMonth)", "settlement/getSummaryMonth", { fromDate: from, endDate: to });
await measure("summary page 1 by SKU, a year", "settlementSummarySkuMonth/list", {
  charttype: "sku", fromDate: from, endDate: to, currentpage: 1, pagesize: 20,
});
await measure("summary page 1 by month, a year", "settlementSummarySkuMonth/list", {
  charttype: "month", fromDate: from, endDate: to, currentpage: 1, pagesize: 20,
});
await measure("summary page 1 by owner, a year", "settlementSummarySkuMonth/list", {
  charttype: "owner", fromDate: from, endDate: to, currentpage: 1, pagesize: 20,
}, 20);
await measure("transactions page 1", "settlement-transactions/list", { page: 1, limit: 20 });
await measure("transactions page 1, search order id", "settlement-transactions/list", {
  search: line.amazonOrderId, page: 1, limit: 20,
});
await measure("transactions page 1, search SKU", "settlement-transactions/list", { search: sku, page: 1, limit: 20 });
await measure("transactions page 1, one month + type", "settlement-transactions/list", {
  fromDate: `${to}-01`, toDate: `${to}-28`, transactionKind: "Refund", page: 1, limit: 20,
}, 20);
await measure("tax report summary", "tax-report/summary", {}, 10);
