// Latency of the funds read endpoints through HTTP against a loaded server:
// each call is repeated and its p50 and p99 printed.
//
//   node bench/funds/journal.mjs ORIGIN TOKEN [repeats]
import { jsonClient, measure as measureCalls } from "../lib/latency.mjs";

const [origin, token, repeatsArg] = process.argv.slice(2);
const repeats = Number(repeatsArg ?? 60);
const call = jsonClient(`${origin}/api/v1/finance/erp/`, { Authorization: `Bearer ${token}` });
const measure = (name, path, body, n = repeats) =>
  measureCalls(name, n, () => call(path, body), { warm: true, width: 44 });

const accounts = await call("account/getAccountAll");
const bank = accounts.find((a) => a.name === "招商银行基本户") ?? accounts[0];
const first = await call("journal/list", { page: 1, limit: 20 });
const day = first.records[0].createtime;
const year = day.slice(0, 4);
const month = day.slice(5, 7);
const items = await call("account/getProject");
const freight = items.find((i) => i.name === "物流运费");

console.log(`accounts ${accounts.length}, days ${first.total}, latest day ${day}`);
await measure("journal/list page 1, all accounts", "journal/list", { page: 1, limit: 20 });
await measure("journal/list page 10, all accounts", "journal/list", { page: 10, limit: 20 });
await measure("journal/list page 1, one account", "journal/list", { acc: bank.id, page: 1, limit: 20 });
await measure("journal/list page 1, fee item filter", "journal/list", { project: freight.id, page: 1, limit: 20 }, 20);
await measure("journal/list page 1, search SKU", "journal/list", { search: "KV-LED", page: 1, limit: 20 }, 20);
await measure("journal/list page 1, one account + search", "journal/list", {
  acc: bank.id,
  search: "KV-LED",
  page: 1,
  limit: 20,
}, 20);
await measure("journal/findDetailByCondition, one account", "journal/findDetailByCondition", {
  createdate: day,
  acc: bank.id,
});
await measure("journal/findDetailByCondition, all accounts", "journal/findDetailByCondition", { createdate: day }, 20);
await measure("journal/outinsum, all accounts", "journal/outinsum", {});
// Over all accounts the charts answer in one currency: the demo keeps CNY and USD accounts.
await measure("journal/getLineData year, all CNY accounts", `journal/getLineData?year=${year}&currency=CNY`);
await measure("journal/getLineData month, one account", `journal/getLineData?year=${year}&month=${month}&acc=${bank.id}`);
await measure("journal/getPieData year, all CNY accounts", `journal/getPieData?year=${year}&currency=CNY`);
