// The real host window under Xvfb: the packed client is served under
// korvex-app://finance, unknown paths get the start page, the bridge answers,
// and the window paints.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { decodePng, distinctColours } from './png.mjs';
import { APP_ORIGIN, packedClientDir, startHost } from './harness.mjs';

const artifacts = new URL('../artifacts/', import.meta.url).pathname;
const ticketArg = '--handoff=' + '0123456789abcdef'.repeat(2) + '01234567';

// Reads a file of the page's origin as text through XHR.
const xhrText = (path) => `new Promise((resolve, reject) => {
  const x = new XMLHttpRequest();
  x.open('GET', ${JSON.stringify(path)});
  x.onload = () => resolve({ status: x.status, type: x.getResponseHeader('content-type'), text: x.responseText });
  x.onerror = () => reject(new Error('xhr failed'));
  x.send();
})`;

let host;
before(async () => {
  host = await startHost({ args: [ticketArg] });
});
after(async () => {
  await host?.stop();
});

test('start page of the packed client loads in the window', async () => {
  const page = host.page;
  assert.equal(await page.evaluate('location.href'), `${APP_ORIGIN}/index.html`);
  const onDisk = readFileSync(join(packedClientDir(), 'index.html'), 'utf8');
  const served = await page.evaluate(xhrText('/index.html'));
  assert.equal(served.status, 200);
  assert.match(served.type, /^text\/html/);
  assert.equal(served.text, onDisk, 'served start page differs from the built one');
  const title = onDisk.match(/<title>([^<]*)<\/title>/)?.[1] ?? '';
  assert.equal(await page.evaluate('document.title'), title);
  // The signed-out client shows its sign-in form.
  await page.waitFor('document.querySelector("input") !== null', 30000);
});

test('a client route such as /funds/journal loads the start page', async () => {
  const page = host.page;
  const start = await page.evaluate(xhrText('/index.html'));
  const route = await page.evaluate(xhrText('/funds/journal'));
  assert.equal(route.status, 200);
  assert.equal(route.text, start.text);

  await page.navigate(`${APP_ORIGIN}/funds/journal`);
  await page.waitFor(
    'location.pathname === "/funds/journal" && document.readyState === "complete"',
    20000,
  );
  await page.waitFor('document.querySelector("body > *") !== null', 20000);
  assert.equal(await page.evaluate('typeof window.__korvexHost'), 'object');
});

test('the bridge answers get_launch_args with the process arguments', async () => {
  const args = await host.page.evaluate('window.__korvexHost.invoke("get_launch_args")');
  assert.ok(Array.isArray(args));
  assert.match(args[0], /korvex-finance$/);
  assert.deepEqual(args.slice(1), [ticketArg]);
  assert.equal(await host.page.evaluate('window.__korvexHost.getVersion()'), '0.1.5');
  const failure = await host.page.evaluate(
    'window.__korvexHost.invoke("open_everything").then(() => "resolved", (e) => e)',
  );
  assert.equal(failure, 'Command open_everything not found');
});

test('same-origin fetch of the client files works', async () => {
  const status = await host.page.evaluate(
    'fetch("/index.html").then((r) => r.status + " " + r.headers.get("content-type"))',
  );
  assert.match(status, /^200 text\/html/);
});

test('the window paints: the screenshot is not a single colour', async () => {
  const page = host.page;
  await page.navigate(`${APP_ORIGIN}/`);
  await page.waitFor('document.readyState === "complete"', 20000);
  await page.waitFor('document.querySelector("input") !== null', 30000);
  await new Promise((r) => setTimeout(r, 1500)); // let entrance animations settle
  const png = await page.screenshot(join(artifacts, 'host-start-page.png'));
  const img = decodePng(png);
  assert.ok(img.width >= 600 && img.height >= 400, `screenshot ${img.width}x${img.height}`);
  assert.ok(distinctColours(img) > 4, 'screenshot is blank');
});
