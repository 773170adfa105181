// The bridge serves only pages of the trusted origin: in development mode
// (KORVEX_DEV_URL) that is the development server's origin. A page of any
// other origin in the same window gets no __korvexHost, its commands are
// refused at once, and its downloads are not saved.
import assert from 'node:assert/strict';
import { readdir } from 'node:fs/promises';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { pageServer, startHost } from './harness.mjs';

let dev;
let other;
let host;
let downloads;
before(async () => {
  dev = await pageServer('dev');
  other = await pageServer('other');
  host = await startHost({
    env: { KORVEX_DEV_URL: `${dev.origin}/` },
    privateEnv: (dirs) => ({ KORVEX_DOWNLOAD_DIR: (downloads = join(dirs.root, 'downloads')) }),
    urlPrefix: dev.origin,
  });
});
after(async () => {
  await host?.stop();
  dev?.server.close();
  other?.server.close();
});

// Clicks a link that downloads a small text file made in the page.
const downloadInPage = (name) => `(() => {
  const a = document.createElement('a');
  a.href = URL.createObjectURL(new Blob(['korvex'], { type: 'text/plain' }));
  a.download = ${JSON.stringify(name)};
  document.body.appendChild(a);
  a.click();
  a.remove();
  return true;
})()`;

const listDownloads = () => readdir(downloads).catch(() => []);

test('the development server page gets the bridge and its downloads are saved', async () => {
  assert.equal(await host.page.evaluate('document.title'), 'dev');
  const args = await host.page.evaluate('window.__korvexHost.invoke("get_launch_args")');
  assert.match(args[0], /korvex-finance$/);
  await host.page.evaluate(downloadInPage('own.txt'));
  await host.waitForStderr(/\[download\] saved .*own\.txt/);
  assert.deepEqual(await listDownloads(), ['own.txt']);
});

test('a navigation elsewhere that never completes leaves the bridge answering', async () => {
  await host.page.evaluate(`location.href = ${JSON.stringify(`${other.origin}/no-content`)}, true`);
  const deadline = Date.now() + 10000;
  while (!other.requests.includes('/no-content') && Date.now() < deadline) await new Promise((r) => setTimeout(r, 50));
  assert.ok(other.requests.includes('/no-content'), 'the navigation was tried');
  // The 204 reply keeps the page; the bridge must still answer it.
  assert.equal(await host.page.evaluate('location.href'), `${dev.origin}/`);
  assert.equal(await host.page.evaluate('window.__korvexHost.getVersion()'), '0.1.5');
  const args = await host.page.evaluate('window.__korvexHost.invoke("get_launch_args")');
  assert.match(args[0], /korvex-finance$/);
});

test('a page of another origin gets no bridge, is refused at once and saves nothing', async () => {
  await host.page.navigate(`${other.origin}/elsewhere`);
  await host.page.waitFor('document.title === "other"', 10000);
  assert.equal(await host.page.evaluate('typeof window.__korvexHost'), 'undefined');

  // Even speaking the channel's protocol itself, a command gets a refusal
  // (not silence), and nothing of the host's answers.
  const answer = await host.page.evaluate(`new Promise((resolve, reject) => {
    new QWebChannel(qt.webChannelTransport, (channel) => {
      const bridge = channel.objects.korvexBridge;
      bridge.reply.connect((id, envelope) => resolve({ id, envelope: JSON.parse(envelope) }));
      bridge.invoke('7', 'read_session_credential', '{}');
    });
    setTimeout(() => reject(new Error('no answer')), 5000);
  })`);
  assert.deepEqual(answer, { id: '7', envelope: { ok: false, error: 'host commands are not available to this page' } });

  await host.page.evaluate(downloadInPage('foreign.txt'));
  await host.waitForStderr(/\[download\] refused a download of blob:http:\/\/127\.0\.0\.1:\d+\//);
  assert.deepEqual(await listDownloads(), ['own.txt']);

  await host.page.navigate(`${dev.origin}/back`);
  await host.page.waitFor('document.title === "dev" && !!window.__korvexHost', 10000);
  assert.equal(await host.page.evaluate('window.__korvexHost.getVersion()'), '0.1.5');
});
