// Desktop host start-up benchmark: time from process start to the client's
// first contentful paint, and memory (RSS) a few seconds after start, as the
// median of several runs, each with a fresh profile (HOME) and session
// directory.
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" \
//     node --experimental-websocket bench/host/startup.mjs [runs]
//
// Env: KORVEX_BUILD_DIR (default /work/main/build), BENCH_RUNS (default 5).
// The first run also warms the file cache; every run starts a new process
// with an empty web profile.
import { readFileSync, readdirSync } from 'node:fs';

import { startHost } from '../../tests/e2e/host/harness.mjs';

const runs = Number(process.argv[2] ?? process.env.BENCH_RUNS ?? 5);
const settleMs = 3000;

function processTable() {
  const table = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const status = readFileSync(`/proc/${entry}/status`, 'utf8');
      const ppid = Number(status.match(/^PPid:\s+(\d+)/m)?.[1]);
      const rssKb = Number(status.match(/^VmRSS:\s+(\d+)/m)?.[1] ?? 0);
      const name = status.match(/^Name:\s+(.*)$/m)?.[1] ?? '';
      table.set(Number(entry), { ppid, rssKb, name });
    } catch {}
  }
  return table;
}

// RSS of the host process and of its whole process tree (web engine helpers).
function memoryOf(rootPid) {
  const table = processTable();
  const tree = new Set([rootPid]);
  let grew = true;
  while (grew) {
    grew = false;
    for (const [pid, p] of table) {
      if (!tree.has(pid) && tree.has(p.ppid)) {
        tree.add(pid);
        grew = true;
      }
    }
  }
  let hostKb = 0;
  let totalKb = 0;
  for (const pid of tree) {
    const p = table.get(pid);
    if (!p) continue;
    totalKb += p.rssKb;
    if (p.name.startsWith('korvex-finance')) hostKb += p.rssKb;
  }
  return { hostKb, totalKb };
}

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  const mid = Math.floor(s.length / 2);
  return s.length % 2 ? s[mid] : (s[mid - 1] + s[mid]) / 2;
};

const results = [];
for (let i = 0; i < runs; i++) {
  const spawnedAt = Date.now();
  const host = await startHost();
  try {
    const paintAt = await host.page.waitFor(
      `(() => {
        const e = performance.getEntriesByName('first-contentful-paint')[0];
        return e ? performance.timeOrigin + e.startTime : 0;
      })()`,
      30000,
      20,
    );
    await new Promise((r) => setTimeout(r, settleMs));
    const mem = memoryOf(host.proc.pid);
    const r = { firstPaintMs: Math.round(paintAt - spawnedAt), ...mem };
    results.push(r);
    console.error(
      `[bench-host] run ${i + 1}/${runs}: first paint ${r.firstPaintMs} ms, ` +
        `host RSS ${(r.hostKb / 1024).toFixed(1)} MiB, with web engine ${(r.totalKb / 1024).toFixed(1)} MiB`,
    );
  } finally {
    await host.stop();
  }
}

const summary = {
  runs,
  firstPaintMsMedian: median(results.map((r) => r.firstPaintMs)),
  hostRssMiBMedian: Number((median(results.map((r) => r.hostKb)) / 1024).toFixed(1)),
  totalRssMiBMedian: Number((median(results.map((r) => r.totalKb)) / 1024).toFixed(1)),
};
console.log(
  `host start-up: first contentful paint ${summary.firstPaintMsMedian} ms (median of ${runs}), ` +
    `RSS ${summary.hostRssMiBMedian} MiB host / ${summary.totalRssMiBMedian} MiB with web engine processes`,
);
console.log(JSON.stringify(summary));
