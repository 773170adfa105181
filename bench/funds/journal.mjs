// Latency of the funds read endpoints through HTTP against a loaded server:
// each call is repeated and its p50 and p99 printed.
//
//   node bench/funds/journal.mjs ORIGIN TOKEN [repeats]
const [origin, token, repeatsArg] = process.argv.slice(2);
const repeats = Number(repeatsArg ?? 60);
const headers = { Authorization: `Bearer ${token}`, "Content-Type": "application/json" };
const api = `${origin}/api/v1/finance/erp/`;

async function call(path, body) {
  const r = await fetch(api + path, {
    method: body === undefined ? "GET" : "POST",
    headers,
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await r.text();
  if (!r.ok) throw new Error(`${path}: ${r.status} ${text}`);
  return JSON.parse(text);
}

function pct(sorted, p) {
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];
}

async function measure(name, path, body, n = repeats) {
  await call(path, body); // warm
  const times = [];
  for (let i = 0; i < n; i++) {
    const t0 = performance.now();
    await call(path, body);
    times.push(performance.now() - t0);
  }
  times.sort((a, b) => a - b);
  console.log(`${name.padEnd(44)} p50 ${pct(times, 50).toFixed(1).padStart(7)} ms   p99 ${pct(times, 99).toFixed(1).padStart(7)} ms`);
}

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
await measure("journal/getLineData year, all accounts", `journal/getLineData?year=${year}`);
await measure("journal/getLineData month, one account", `journal/getLineData?year=${year}&month=${month}&acc=${bank.id}`);
await measure("journal/getPieData year, all accounts", `journal/getPieData?year=${year}`);
