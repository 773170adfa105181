// The coding engine's pages in the real desktop window against the real
// server with the demo enterprise: each of the ten pages opens from the rail,
// loads the demo's records without an error and paints (a screenshot of each
// is left in tests/e2e/artifacts/host-pages/); an export of the rule table
// lands in the download folder as a workbook holding the demo's rules.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { readdir, readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { after, before, test } from 'node:test';

import { artifactsDir, startServer } from '../lib/server.mjs';
import { activePanel, openFromRail, signIn, startHost } from './harness.mjs';
import { decodePng, distinctColours } from './png.mjs';

const run = promisify(execFile);

// [path, place of the page in the group's menu, a text its demo data shows]
const PAGES = [
  ['/code/rule', 0, 'VOUCHER_NO'],
  ['/code/rule-param', 1, 'region'],
  ['/code/rule-category', 2, 'FIN-ACC'],
  ['/code/rule-version', 3, 'VOUCHER_NO'],
  ['/code/rule-relation', 4, '继承'],
  ['/code/rule-audit', 5, '新增'],
  ['/code/category', 6, '财务编码'],
  ['/code/cache', 7, 'VOUCHER_NO'],
  ['/code/log', 8, 'VOUCHER_NO'],
  ['/code/generate', 9, '最近生成历史'],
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

for (const [path, index, seen] of PAGES) {
  test(`${path} opens in the window and shows the demo's records`, async () => {
    const page = host.page;
    const failuresBefore = server.apiFailures().length;
    const label = await openFromRail(page, 'code', index);
    await page.waitFor(
      `document.querySelector('[role="tab"][aria-selected="true"]')?.innerText.trim() === ${JSON.stringify(label)}` +
        ` && !!${activePanel}?.querySelector("h1")`,
      20000,
    );
    await page.waitFor(`${activePanel}.innerText.includes(${JSON.stringify(seen)})`, 20000);
    // Let the page's requests settle.
    await new Promise((r) => setTimeout(r, 1000));
    const text = await page.evaluate(`${activePanel}.innerText`);
    assert.ok(!text.includes('此页面暂未开放'), `${path} is not built`);
    assert.ok(!/加载失败|请求失败|服务器错误/.test(text), `${path} shows a failure:\n${text.slice(0, 600)}`);
    assert.deepEqual(server.apiFailures().slice(failuresBefore), []);
    const png = await page.screenshot(join(artifactsDir, 'host-pages', `${path.slice(1).replaceAll('/', '_')}.png`));
    assert.ok(distinctColours(decodePng(png)) > 8, 'the page paints');
  });
}

test('Export of the rule table leaves a workbook in the download folder', async () => {
  const page = host.page;
  await openFromRail(page, 'code', 0);
  await page.waitFor(`${activePanel}?.innerText.includes('VOUCHER_NO')`, 20000);
  await page.evaluate(`(() => {
    const b = [...${activePanel}.querySelectorAll('button')].find((x) => x.innerText.trim() === '导出');
    if (!b) throw new Error('no export button');
    b.click();
    return true;
  })()`);
  const toasts = `[...document.querySelectorAll('[data-toast]')].map((t) => t.innerText).join('\\n')`;
  await page.waitFor(`(${toasts}).includes('已保存到 ')`, 20000);
  const files = (await readdir(downloads)).filter((f) => /^code_rule_\d{13}\.xlsx$/.test(f));
  assert.equal(files.length, 1, `downloads: ${await readdir(downloads)}`);
  const file = join(downloads, files[0]);
  assert.equal((await readFile(file)).subarray(0, 2).toString(), 'PK', 'a zip container');
  let text = '';
  const { stdout: listing } = await run('unzip', ['-l', file]);
  for (const part of ['xl/worksheets/sheet1.xml', 'xl/sharedStrings.xml']) {
    if (listing.includes(part)) text += (await run('unzip', ['-p', file, part], { maxBuffer: 16 << 20 })).stdout;
  }
  for (const code of ['SUBJECT_CODE', 'VOUCHER_NO']) assert.ok(text.includes(code), `the workbook holds ${code}`);
});
