// Latency of the books through HTTP against a loaded server: each call is
// repeated and its p50 and p99 printed.
//
//   node bench/books/books.mjs ORIGIN TOKEN ENTERPRISE [repeats]
import { jsonClient, measure as measureCalls } from "../lib/latency.mjs";

const [origin, token, org, repeatsArg] = process.argv.slice(2);
const repeats = Number(repeatsArg ?? 60);
const call = jsonClient(`${origin}/api/v1/finance/accounting/`, {
  Authorization: `Bearer ${token}`,
  "X-Enterprise-Id": org,
});
const measure = (name, path, body, n = repeats) =>
  measureCalls(name, n, () => call(path, body), { warm: true, width: 52 });

const subjects = await call("subjects/list");
const list = Array.isArray(subjects) ? subjects : (subjects.rows ?? subjects.data ?? []);
const codes = list.map((s) => s.subjectCode ?? s.code).filter(Boolean);
const busiest = list.find((s) => (s.subjectCode ?? s.code) === "100101");
const busiestId = busiest.subjectId ?? busiest.id;
const lines = await call("detail-ledger/listInfo", { subjectId: busiestId, pageSize: 1 });
console.log(`${codes.length} subjects; busiest subject 100101 has ${lines.total} posted lines`);
await call("report-templates/list?pageNum=1&pageSize=1000");

await measure("trial balance, one period (balances, 150 codes)", "subject-balance/balances", {
  startPeriod: "202506",
  subjectCodes: codes,
  amountType: "END_BALANCE",
});
await measure("trial balance, full year (202501..202512)", "subject-balance/balances", {
  startPeriod: "202501",
  endPeriod: "202512",
  subjectCodes: codes,
  amountType: "DEBIT_TOTAL",
});
await measure("general ledger, page 1 (all subjects and periods)", "general-ledger/listInfo", { pageNum: 1, pageSize: 10 });
await measure("general ledger, one subject, a year", "general-ledger/listInfo", { subjectId: busiestId, period: "2025" });
await measure("detail ledger, busiest subject, 100 lines, page 1", "detail-ledger/listInfo", {
  subjectId: busiestId,
  pageNum: 1,
  pageSize: 100,
});
// A deep page: page 500 at a million lines, nine tenths in at smaller sizes.
const deepPage = Math.max(1, Math.min(500, Math.floor((lines.total / 100) * 0.9)));
await measure(`detail ledger, busiest subject, 100 lines, page ${deepPage}`, "detail-ledger/listInfo", {
  subjectId: busiestId,
  pageNum: deepPage,
  pageSize: 100,
});
await measure("balance sheet (202512)", "report/generate", { templateCode: "BALANCE_SHEET", period: "202512", amountUnit: "1" });
await measure("income statement (202512, compared with 202511)", "report/generate", {
  templateCode: "INCOME_STATEMENT",
  period: "202512",
  comparePeriod: "202511",
  amountUnit: "1",
});
await measure("balance sheet validation with its balance check", "report/validate?templateCode=BALANCE_SHEET&period=202512", {});
