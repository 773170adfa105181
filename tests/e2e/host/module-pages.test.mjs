// The business pages in the real desktop window against the real server with
// the demo enterprise: after a password sign-in every page of the business
// modules opens, loads its data without an error and paints. A screenshot
// of each is left in tests/e2e/artifacts/host-pages/.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { artifactsDir, startServer } from '../lib/server.mjs';
import { activePanel, openFromRail, signIn, startHost } from './harness.mjs';
import { decodePng, distinctColours } from './png.mjs';

// [path, rail group, place of the page in the group's menu]
const PAGES = [
  ['/funds/journal', 'funds', 0],
  ['/funds/payment', 'funds', 1],
  ['/funds/account', 'funds', 2],
  ['/funds/payment-request', 'funds', 3],
  ['/funds/payment-pool', 'funds', 4],
  ['/funds/receipt', 'funds', 5],
  ['/profit/expense', 'profit', 3],
  ['/accounting/vouchers', 'vouchers', 0],
  ['/accounting/vouchers/create', 'vouchers', 1],
  ['/accounting/entries', 'vouchers', 2],
  ['/accounting/ledger/general', 'ledger', 0],
  ['/accounting/ledger/detail', 'ledger', 1],
  ['/accounting/subject-balance', 'ledger', 2],
  ['/accounting/report/templates', 'ledger', 3],
  ['/accounting/report/items', 'ledger', 4],
  ['/accounting/report/generate', 'ledger', 5],
  ['/accounting/subjects', 'settings', 1],
  ['/accounting/periods', 'settings', 2],
  ['/accounting/auxiliary/types', 'settings', 3],
  ['/accounting/auxiliary/items', 'settings', 4],
];

let server;
let host;
before(async () => {
  server = await startServer();
  host = await startHost({ env: { KORVEX_DEV_URL: `${server.origin}/` }, urlPrefix: server.origin });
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
    await page.waitFor(
      `document.querySelector('[role="tab"][aria-selected="true"]')?.innerText.trim() === ${JSON.stringify(label)}` +
        ` && !!${activePanel}?.querySelector("h1")`,
      20000,
    );
    // Let the page's first requests settle.
    await new Promise((r) => setTimeout(r, 1500));
    const text = await page.evaluate(`${activePanel}.innerText`);
    assert.ok(!text.includes('此页面暂未开放'), `${path} is not built`);
    assert.ok(!/加载失败|请求失败|服务器错误/.test(text), `${path} shows a failure:\n${text.slice(0, 600)}`);
    assert.deepEqual(server.apiFailures().slice(failuresBefore), []);
    const png = await page.screenshot(join(artifactsDir, 'host-pages', `${path.slice(1).replaceAll('/', '_')}.png`));
    assert.ok(distinctColours(decodePng(png)) > 8, 'the page paints');
  });
}
