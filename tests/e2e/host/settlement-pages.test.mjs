// The settlement and exchange-rate pages in the real desktop window against
// the real server with the demo enterprise: each opens, loads its data
// without an error and paints (a screenshot of each is left in
// tests/e2e/artifacts/host-pages/), and the day's rates export lands in the
// download folder as a workbook holding the currencies of the table.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { after, before, test } from 'node:test';

import { artifactsDir, startServer } from '../lib/server.mjs';
import { openFromRail, signIn, startHost } from './harness.mjs';
import { decodePng, distinctColours } from './png.mjs';

const run = promisify(execFile);

// The shell's visible tab (the settlement center holds tab panels of its own).
const activePanel = `document.querySelector('section[role="tabpanel"][data-tab-id]:not([hidden])')`;

// [path, rail group, place of the page in the group's menu]
const PAGES = [
  ['/settlement/center', 'settlement', 0],
  ['/settlement/ship-settlement', 'settlement', 1],
  ['/settlement/deferred-transactions', 'settlement', 2],
  ['/settlement/summary-report', 'settlement', 3],
  ['/settlement/ad-invoice', 'settlement', 4],
  ['/settlement/tax-report', 'settlement', 5],
  ['/settlement/channel-orders', 'settlement', 6],
  ['/recon/exchange-rate', 'recon', 1],
];

let server;
let host;
let downloads;
before(async () => {
  server = await startServer();
  host = await startHost({
    env: { KORVEX_DEV_URL: `${server.origin}/` },
    urlPrefix: server.origin,
    privateEnv: (dirs) => ({ KORVEX_DOWNLOAD_DIR: (downloads = join(dirs.root, 'downloads')) }),
  });
  await signIn(host.page, server);
});
after(async () => {
  await host?.stop();
  await server?.stop();
});

for (const [path, group, index] of PAGES) {
  test(`${path} opens in the window and loads its data`, async () => {
    const page = host.page;
    const failuresBefore = server.apiFailures().length;
    const label = await openFromRail(page, group, index);
    // The page's first table has rows with figures.
    await page.waitFor(
      `document.querySelector('[role="tab"][aria-selected="true"]')?.innerText.trim() === ${JSON.stringify(label)}` +
        ` && [...(${activePanel}?.querySelectorAll('[role="grid"] tbody td') ?? [])].some((td) => /\\d/.test(td.innerText))`,
      30000,
    );
    await new Promise((r) => setTimeout(r, 1500));
    const text = await page.evaluate(`${activePanel}.innerText`);
    assert.ok(!text.includes('此页面暂未开放'), `${path} is not built`);
    assert.ok(!/加载失败|请求失败|服务器错误/.test(text), `${path} shows a failure:\n${text.slice(0, 600)}`);
    assert.deepEqual(server.apiFailures().slice(failuresBefore), []);
    const png = await page.screenshot(join(artifactsDir, 'host-pages', `${path.slice(1).replaceAll('/', '_')}.png`));
    assert.ok(distinctColours(decodePng(png)) > 8, 'the page paints');
  });
}

test("the day's rates export lands in the download folder", async () => {
  const page = host.page;
  await openFromRail(page, 'recon', 1);
  await page.waitFor(`!!${activePanel}?.querySelector('[data-testid="rates-export"]') && !!${activePanel}.querySelector('tr[data-currency]')`, 20000);
  const day = await page.evaluate(`${activePanel}.querySelector('input[type="date"]').value`);
  const codes = await page.evaluate(`[...${activePanel}.querySelectorAll('tr[data-currency]')].map((r) => r.dataset.currency)`);
  assert.ok(codes.length > 3, 'several currencies');

  const file = join(downloads, `汇率报表_${day}.xlsx`);
  await page.evaluate(`${activePanel}.querySelector('[data-testid="rates-export"]').click(), true`);
  await page.waitFor(
    `[...document.querySelectorAll('[data-toast]')].some((t) => t.innerText.includes(${JSON.stringify(`已保存到 ${file}`)}))`,
    20000,
  );
  assert.equal((await readFile(file)).subarray(0, 2).toString(), 'PK', 'a zip container');
  let text = '';
  const { stdout: listing } = await run('unzip', ['-l', file]);
  for (const part of ['xl/worksheets/sheet1.xml', 'xl/sharedStrings.xml']) {
    if (listing.includes(part)) text += (await run('unzip', ['-p', file, part], { maxBuffer: 16 << 20 })).stdout;
  }
  for (const code of codes) assert.ok(text.includes(code), `the workbook holds ${code}`);
});
