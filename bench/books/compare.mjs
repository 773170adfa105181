// Interleaved comparison of two builds: the same calls against two servers on
// one database, alternating which goes first; prints each p50 and whether the
// answers agree as JSON values.
//
//   node bench/books/compare.mjs ORIGIN_A TOKEN_A ORIGIN_B TOKEN_B ENTERPRISE
const [oa, ta, ob, tb, org] = process.argv.slice(2);
const mk = (origin, token) => async (path, body) => {
  const t0 = performance.now();
  const r = await fetch(`${origin}/api/v1/finance/accounting/${path}`, {
    method: body === undefined ? "GET" : "POST",
    headers: { Authorization: `Bearer ${token}`, "X-Enterprise-Id": org, "Content-Type": "application/json" },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await r.text();
  if (r.status >= 300) throw new Error(`${path}: ${r.status} ${text}`);
  return [performance.now() - t0, text];
};
const A = mk(oa, ta), B = mk(ob, tb);
const [, subj] = await A("subjects/list");
const parsed = JSON.parse(subj);
const list = Array.isArray(parsed) ? parsed : (parsed.rows ?? parsed.data ?? []);
const busy = list.find((s) => (s.subjectCode ?? s.code) === "100101");
const id = busy.subjectId ?? busy.id;
const calls = [
  ["detail p1", "detail-ledger/listInfo", { subjectId: id, pageNum: 1, pageSize: 100 }],
  ["detail p161", "detail-ledger/listInfo", { subjectId: id, pageNum: 161, pageSize: 100 }],
  ["general 1 subj", "general-ledger/listInfo", { subjectId: id, period: "2025" }],
  ["balance sheet", "report/generate", { templateCode: "BALANCE_SHEET", period: "202512", amountUnit: "1" }],
  ["trial balance", "subject-balance/balances", { startPeriod: "202506", subjectCodes: list.map((s) => s.subjectCode ?? s.code), amountType: "END_BALANCE" }],
];
const med = (a) => a.sort((x, y) => x - y)[Math.floor(a.length / 2)];
for (const [name, path, body] of calls) {
  await A(path, body); await B(path, body);
  const ta_ = [], tb_ = [];
  let same = true;
  for (let i = 0; i < 60; ++i) {
    let x, bx, y, by;
    if (i % 2) { [x, bx] = await A(path, body); [y, by] = await B(path, body); }
    else { [y, by] = await B(path, body); [x, bx] = await A(path, body); }
    ta_.push(x); tb_.push(y);
    // Same answers apart from the number form (exact decimals vs double).
    if (JSON.stringify(JSON.parse(bx)) !== JSON.stringify(JSON.parse(by))) same = false;
  }
  console.log(`${name.padEnd(16)} A p50 ${med(ta_).toFixed(1)} ms   B p50 ${med(tb_).toFixed(1)} ms   same answers: ${same}`);
}
