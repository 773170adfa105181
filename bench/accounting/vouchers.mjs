// Latency of the voucher calls through HTTP: node vouchers.mjs ORIGIN PASSWORD
import { jsonClient, measure as measureCalls } from "../lib/latency.mjs";

const [origin, password] = process.argv.slice(2);

async function login(username) {
  const r = await fetch(`${origin}/api/v1/auth/headless-login`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({ companyName: "Demo Trading", username, password, productId: "finance" }),
  });
  const t = await r.json();
  return { Authorization: `Bearer ${t.access_token}`, "X-Enterprise-Id": String(t.org_id) };
}

const clients = new Map();
// call(headers, method, path, body) as the measurements below write it.
function call(headers, method, path, body) {
  if (!clients.has(headers)) clients.set(headers, jsonClient(`${origin}/api/v1/finance/accounting/`, headers));
  return clients.get(headers)(path, body, method);
}

const measure = (name, n, fn) => measureCalls(name, n, fn, { width: 44, showCalls: true });

const demo = await login("demo");
const reviewer = await login("reviewer");
const subjects = await call(demo, "GET", "subjects/list");
const sid = (code) => subjects.find((s) => s.subjectCode === code).subjectId;
const today = new Date();
const month = `${today.getFullYear()}-${String(today.getMonth() + 1).padStart(2, "0")}`;
const date = `${month}-${String(today.getDate()).padStart(2, "0")}`;

const first = await call(demo, "GET", "vouchers/list?pageNum=1&pageSize=10");
const lines = await call(demo, "GET", "entries/list?pageNum=1&pageSize=1");
console.log(`vouchers ${first.total}, lines ${lines.total}`);

await measure("voucher list, page 1", 40, () => call(demo, "GET", "vouchers/list?pageNum=1&pageSize=10"));
await measure("voucher list, page 1, month + subject", 40, () =>
  call(demo, "GET", `vouchers/list?pageNum=1&pageSize=10&voucherDateStart=${month}&voucherDateEnd=${month}&subjectId=${sid("6001")}`),
);
await measure("voucher list, page 1, voucher no.", 40, () => call(demo, "GET", "vouchers/list?pageNum=1&pageSize=10&voucherNo=100500"));
await measure("entries list, page 1", 40, () => call(demo, "GET", "entries/list?pageNum=1&pageSize=10"));
await measure("entries list, page 1, voucher id", 40, () => call(demo, "GET", `entries/list?pageNum=1&pageSize=10&voucherId=${first.rows[0].voucherId}`));

const ids = [];
await measure("save a voucher (4 lines, for review)", 1000, async () => {
  const r = await call(reviewer, "POST", "vouchers", {
    voucherType: "记",
    voucherDate: date,
    voucherStatus: 1,
    entries: [
      { summary: "bench", subjectId: sid("1122"), debitAmount: 60, creditAmount: 0 },
      { summary: "bench", subjectId: sid("1405"), debitAmount: 40, creditAmount: 0 },
      { summary: "bench", subjectId: sid("6001"), debitAmount: 0, creditAmount: 70 },
      { summary: "bench", subjectId: sid("2202"), debitAmount: 0, creditAmount: 30 },
    ],
  });
  ids.push(r.voucherId);
});
let t0 = performance.now();
await call(demo, "POST", "vouchers/approve", ids);
console.log(`review 1,000 vouchers in one batch           ${(performance.now() - t0).toFixed(0)} ms`);
t0 = performance.now();
await call(demo, "POST", "vouchers/passVouchers", ids);
console.log(`post 1,000 vouchers in one batch              ${(performance.now() - t0).toFixed(0)} ms`);
