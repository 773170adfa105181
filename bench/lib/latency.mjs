// What the HTTP latency benchmarks share: a JSON client for one API base
// and the p50/p99 of repeated calls.

/**
 * A caller of `${base}${path}`: GET without a body, else the given method
 * (POST by default) with a JSON body; throws on a status of 300 or more.
 */
export function jsonClient(base, headers) {
  return async function call(path, body, method) {
    const r = await fetch(base + path, {
      method: method ?? (body === undefined ? "GET" : "POST"),
      headers: { ...headers, "Content-Type": "application/json" },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const text = await r.text();
    if (r.status >= 300) throw new Error(`${path}: ${r.status} ${text}`);
    return text ? JSON.parse(text) : undefined;
  };
}

function pct(sorted, p) {
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];
}

/** Runs fn n times (after one unmeasured call when warm) and prints p50/p99. */
export async function measure(name, n, fn, { warm = false, width = 52, showCalls = false } = {}) {
  if (warm) await fn(-1);
  const times = [];
  for (let i = 0; i < n; ++i) {
    const t0 = performance.now();
    await fn(i);
    times.push(performance.now() - t0);
  }
  times.sort((a, b) => a - b);
  const calls = showCalls ? `   (${n} calls)` : "";
  console.log(
    `${name.padEnd(width)} p50 ${pct(times, 50).toFixed(1).padStart(7)} ms   ` +
      `p99 ${pct(times, 99).toFixed(1).padStart(7)} ms${calls}`,
  );
}
