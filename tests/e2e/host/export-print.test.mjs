// Export and print in the real desktop window against the real server with the
// demo enterprise: an export lands in the download folder under its proposed
// name as a real workbook with the page's rows, a second export of the same
// name is numbered instead of overwriting, and the report page prints its
// report (not the shell around it) into a PDF file.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { readdir, readFile, stat } from 'node:fs/promises';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { after, before, describe, test } from 'node:test';

import { startServer } from '../lib/server.mjs';
import { activePanel, openFromRail, signIn, startHost } from './harness.mjs';

const run = promisify(execFile);

let server;
let host;
let downloads;
let pdf;
before(async () => {
  server = await startServer();
  host = await startHost({
    env: { KORVEX_DEV_URL: `${server.origin}/` },
    urlPrefix: server.origin,
    // The folders live in the host's private directory (removed with it).
    privateEnv: (dirs) => ({
      KORVEX_DOWNLOAD_DIR: (downloads = join(dirs.root, 'downloads')),
      KORVEX_PRINT_TO_PDF: (pdf = join(dirs.root, 'printed', 'report.pdf')),
    }),
  });
  await signIn(host.page, server);
});
after(async () => {
  await host?.stop();
  await server?.stop();
});

// The text of a workbook's first sheet and its shared strings.
async function workbookText(file) {
  const { stdout: listing } = await run('unzip', ['-l', file]);
  let text = '';
  for (const part of ['xl/worksheets/sheet1.xml', 'xl/sharedStrings.xml']) {
    if (listing.includes(part)) text += (await run('unzip', ['-p', file, part], { maxBuffer: 16 << 20 })).stdout;
  }
  return text;
}

async function pressButton(page, label) {
  await page.evaluate(`(() => {
    const b = [...${activePanel}.querySelectorAll('button')].find((x) => x.innerText.trim() === ${JSON.stringify(label)});
    if (!b) throw new Error('no button ' + ${JSON.stringify(label)});
    b.click();
    return true;
  })()`);
}

const toastText = `[...document.querySelectorAll('[data-toast]')].map((t) => t.innerText).join('\\n')`;

describe('export', () => {
  test('Export leaves the workbook in the download folder; a second one is numbered', async () => {
    const page = host.page;
    await openFromRail(page, 'settings', 2); // accounting periods
    await page.waitFor(`!!document.querySelector('[data-testid="periods-export"]') && ${activePanel}.innerText.includes('编码：')`, 20000);
    // The periods the page shows: name and code of each card.
    const panel = await page.evaluate(`${activePanel}.innerText`);
    const names = panel.match(/\d{4}年\d{1,2}月/g);
    const codes = [...panel.matchAll(/编码：(\d{6})/g)].map((m) => m[1]);
    assert.ok(codes.length > 1 && names.length >= codes.length, panel.slice(0, 400));

    const file = join(downloads, 'fin-accounting-periods.xlsx');
    await page.evaluate(`document.querySelector('[data-testid="periods-export"]').click(), true`);
    await page.waitFor(`(${toastText}).includes(${JSON.stringify(`已保存到 ${file}`)})`, 20000);
    const bytes = await readFile(file);
    assert.equal(bytes.subarray(0, 2).toString(), 'PK', 'a zip container');
    const text = await workbookText(file);
    for (const value of [...codes, ...names]) assert.ok(text.includes(`>${value}<`), `the workbook holds ${value}`);
    assert.equal((text.match(/<row /g) ?? []).length, codes.length + 1, 'a heading row and one row per period');
    const first = await stat(file);

    const second = join(downloads, 'fin-accounting-periods (1).xlsx');
    await page.evaluate(`document.querySelector('[data-testid="periods-export"]').click(), true`);
    await page.waitFor(`(${toastText}).includes(${JSON.stringify(`已保存到 ${second}`)})`, 20000);
    assert.deepEqual((await readdir(downloads)).sort(), ['fin-accounting-periods (1).xlsx', 'fin-accounting-periods.xlsx']);
    assert.equal((await stat(file)).mtimeMs, first.mtimeMs, 'the first file is untouched');
    assert.deepEqual(await readFile(file), bytes);
    assert.equal((await readFile(second)).subarray(0, 2).toString(), 'PK');
    assert.match(host.stderr(), /\[download\] saved .*fin-accounting-periods \(1\)\.xlsx/);
  });
});

describe('print', () => {
  test('Print on the report page writes the report, without the shell, into the PDF', async () => {
    const page = host.page;
    await openFromRail(page, 'ledger', 4); // report items: shows the first template
    await page.waitFor(`${activePanel}?.querySelector('[data-print-report]')?.innerText.includes('资产总计')`, 30000);
    const report = await page.evaluate(`${activePanel}.querySelector('[data-print-report]').innerText`);
    const assets = report.split('\n').find((l) => l.startsWith('资产总计'));
    assert.ok(assets, report.slice(0, 400));

    await pressButton(page, '打印');
    await host.waitForStderr(/\[print\] printed to .*report\.pdf/, 30000);
    const { stdout: printed } = await run('pdftotext', ['-layout', pdf, '-'], { maxBuffer: 16 << 20 });
    assert.match(printed, /资产总计/);
    // The amounts of the line as the page shows them.
    for (const amount of assets.split(/\s+/).filter((w) => /\d\.\d\d$/.test(w))) {
      assert.ok(printed.includes(amount), `the PDF holds ${amount}`);
    }
    // Neither the shell (rail, top bar, tab bar) nor the page's controls.
    for (const chrome of ['报表项目', '报表期间', '打印']) {
      assert.ok(!printed.includes(chrome), `the PDF leaves out ${chrome}`);
    }
  });
});
