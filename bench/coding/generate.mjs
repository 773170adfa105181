// Codes per second through HTTP: a fresh rule, then `total` generations
// spread over `connections` concurrent callers (each keeps its connection).
// Checks that all codes are distinct and the serials run 1..total.
//
//   node bench/coding/generate.mjs ORIGIN PASSWORD [total] [connections]
import http from "node:http";

const [origin, password, totalArg, connArg] = process.argv.slice(2);
const total = Number(totalArg ?? 20000);
const connections = Number(connArg ?? 64);
const url = new URL(origin);
const agent = new http.Agent({ keepAlive: true, maxSockets: connections });

function request(method, path, body, headers = {}) {
  const data = body === undefined ? undefined : JSON.stringify(body);
  return new Promise((resolve, reject) => {
    const req = http.request(
      {
        host: url.hostname,
        port: url.port,
        method,
        path: `/api/v1/${path}`,
        agent,
        headers: {
          ...headers,
          "Content-Type": "application/json",
          ...(data ? { "Content-Length": Buffer.byteLength(data) } : {}),
        },
      },
      (res) => {
        let text = "";
        res.setEncoding("utf8");
        res.on("data", (c) => (text += c));
        res.on("end", () => {
          if (res.statusCode >= 300) reject(new Error(`${path}: ${res.statusCode} ${text}`));
          else resolve(text ? JSON.parse(text) : undefined);
        });
      },
    );
    req.on("error", reject);
    if (data) req.write(data);
    req.end();
  });
}

const login = await request("POST", "auth/headless-login", {
  companyName: "Demo Trading",
  username: "demo",
  password,
  productId: "finance",
});
const auth = { Authorization: `Bearer ${login.access_token}`, "X-Enterprise-Id": login.org_id };
const ruleCode = `BENCH_${Date.now()}`;
await request(
  "POST",
  "finance/code/rule",
  { ruleCode, ruleName: "压测规则", ruleType: "VOUCHER", ruleStructure: "SEQ8", ruleTemplate: "B{SEQ:8}" },
  auth,
);
const body = { ruleCode, businessType: "压测", businessName: "并发生成", parentCode: null, params: {} };
const generate = () => request("POST", "finance/code/generate/generate", body, auth);

// Warm the connections and the server's statement caches.
await Promise.all(Array.from({ length: connections }, generate));
const warm = connections;

const codes = [];
const times = [];
let next = 0;
const t0 = performance.now();
await Promise.all(
  Array.from({ length: connections }, async () => {
    while (next < total) {
      ++next;
      const s = performance.now();
      const r = await generate();
      times.push(performance.now() - s);
      codes.push(r.generatedCode);
    }
  }),
);
const seconds = (performance.now() - t0) / 1000;
times.sort((a, b) => a - b);
const pct = (p) => times[Math.min(times.length - 1, Math.floor((p / 100) * times.length))];
const distinct = new Set(codes);
const serials = codes.map((c) => Number(c.slice(1))).sort((a, b) => a - b);
const gapless = serials.every((s, i) => s === warm + i + 1);
console.log(
  `${codes.length} codes in ${seconds.toFixed(2)} s: ${(codes.length / seconds).toFixed(0)} codes/s, ` +
    `p50 ${pct(50).toFixed(1)} ms, p99 ${pct(99).toFixed(1)} ms`,
);
console.log(
  `duplicates ${codes.length - distinct.size}, serials ${gapless ? "gapless" : "WITH GAPS"} ` +
    `(${serials[0]}..${serials[serials.length - 1]})`,
);
agent.destroy();
