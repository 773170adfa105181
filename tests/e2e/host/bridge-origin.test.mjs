// The bridge reaches only pages of the trusted origin: in development mode
// (KORVEX_DEV_URL) that is the development server's origin; a page of any
// other origin in the same window gets no __korvexHost and no commands.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { pageServer, startHost } from './harness.mjs';

let dev;
let other;
let host;
before(async () => {
  dev = await pageServer('dev');
  other = await pageServer('other');
  host = await startHost({ env: { KORVEX_DEV_URL: `${dev.origin}/` }, urlPrefix: dev.origin });
});
after(async () => {
  await host?.stop();
  dev?.server.close();
  other?.server.close();
});

test('the development server page gets the bridge', async () => {
  assert.equal(await host.page.evaluate('document.title'), 'dev');
  const args = await host.page.evaluate('window.__korvexHost.invoke("get_launch_args")');
  assert.match(args[0], /korvex-finance$/);
});

test('a page of another origin gets neither the bridge nor the transport', async () => {
  await host.page.navigate(`${other.origin}/elsewhere`);
  await host.page.waitFor('document.title === "other"', 10000);
  assert.equal(await host.page.evaluate('typeof window.__korvexHost'), 'undefined');
  assert.equal(await host.page.evaluate('typeof (window.qt && window.qt.webChannelTransport)'), 'undefined');

  await host.page.navigate(`${dev.origin}/back`);
  await host.page.waitFor('document.title === "dev" && !!window.__korvexHost', 10000);
  assert.equal(await host.page.evaluate('window.__korvexHost.getVersion()'), '0.1.5');
});
