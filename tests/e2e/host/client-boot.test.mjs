// The client's boot in the real desktop window against the real server: a
// password sign-in publishes the session to an empty host, a session written
// by another process is adopted, and a hand-off ticket among the launch
// arguments signs the user in. The window shows the client served by the
// server (development mode), so page and API share one origin.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, renameSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { after, before, test } from 'node:test';

import { serverBinary, startServer } from '../lib/server.mjs';
import { startHost } from './harness.mjs';

const execFileAsync = promisify(execFile);

let server;
before(async () => {
  server = await startServer();
});
after(async () => {
  await server?.stop();
});

const startWindow = (options = {}) =>
  startHost({ ...options, env: { KORVEX_DEV_URL: `${server.origin}/` }, urlPrefix: server.origin });

const sessionFile = (host) => join(host.runtimeDir, 'korvex-session.json');

function readSession(host) {
  return existsSync(sessionFile(host)) ? JSON.parse(readFileSync(sessionFile(host), 'utf8')) : null;
}

async function waitForFile(host, pred, ms = 10000) {
  const deadline = Date.now() + ms;
  for (;;) {
    let record = null;
    try {
      record = readSession(host);
    } catch {
      // caught between write and rename
    }
    if (record && pred(record)) return record;
    if (Date.now() > deadline) throw new Error(`session file never matched: ${JSON.stringify(record)}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

// Types into React-controlled inputs the way a keyboard would. The "save the
// password?" question would open the host's modal dialog: it is answered no.
async function fillSignIn(page, fields) {
  await page.waitFor('!!document.querySelector(\'input[name="password"]\')', 20000);
  await page.evaluate(`(() => {
    window.confirm = () => false;
    const set = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
    for (const [name, value] of Object.entries(${JSON.stringify(fields)})) {
      const input = document.querySelector('input[name="' + name + '"]');
      set.call(input, value);
      input.dispatchEvent(new Event('input', { bubbles: true }));
    }
    return true;
  })()`);
  await page.evaluate(`document.querySelector('button[type="submit"]').click(), true`);
}

const shellShown = 'document.querySelector(\'[data-testid="shell"]\') !== null';

async function apiSignIn() {
  const res = await fetch(`${server.origin}/api/v1/auth/headless-login`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ companyName: 'Demo Trading', username: 'demo', password: server.password }),
  });
  assert.equal(res.status, 200);
  return res.json();
}

function userIdOf(accessToken) {
  return JSON.parse(Buffer.from(accessToken.split('.')[1], 'base64url').toString()).sub;
}

test('a password sign-in in the window publishes the session to the empty host', async () => {
  const host = await startWindow();
  try {
    assert.equal(readSession(host), null);
    await fillSignIn(host.page, { company: 'Demo Trading', username: 'demo', password: server.password });
    await host.page.waitFor(shellShown, 20000);
    const record = await waitForFile(host, (r) => !!r.accessToken);
    const claims = JSON.parse(Buffer.from(record.accessToken.split('.')[1], 'base64url').toString());
    assert.equal(record.userKey, `${claims.sub}:${record.orgId}`);
    assert.ok(record.refreshToken.length > 20);
    assert.ok(record.scopes.includes('finance:read'));
    assert.ok(record.expiresAt > Date.now());
  } finally {
    await host.stop();
  }
});

test('a session written by another process is adopted by the signed-out window', async () => {
  const host = await startWindow();
  try {
    await host.page.waitFor('!!document.querySelector(\'input[name="password"]\')', 20000);
    const t = await apiSignIn();
    mkdirSync(host.runtimeDir, { recursive: true });
    const record = {
      version: 1,
      accessToken: t.access_token,
      refreshToken: t.refresh_token,
      idToken: t.id_token || null,
      expiresAt: t.expires_at,
      orgId: t.org_id,
      userKey: `${userIdOf(t.access_token)}:${t.org_id}`,
      scopes: t.scopes,
      updatedAt: Date.now(),
      updatedBy: 'other-app',
    };
    const temp = join(host.runtimeDir, 'korvex-session.tmp.outside');
    writeFileSync(temp, JSON.stringify(record));
    renameSync(temp, sessionFile(host));
    await host.page.waitFor(shellShown, 20000);
    assert.equal(
      await host.page.evaluate('JSON.parse(sessionStorage.getItem("korvex_tokens")).orgId'),
      t.org_id,
    );
  } finally {
    await host.stop();
  }
});

async function issueTicket() {
  const { stdout } = await execFileAsync(serverBinary(), [
    'issue-ticket',
    '--data',
    server.dataDir,
    '--company',
    'Demo Trading',
    '--user',
    'demo',
  ]);
  const ticket = stdout.trim();
  assert.match(ticket, /^[0-9a-f]{40}$/);
  return ticket;
}

// The page finds "--handoff=" itself through get_launch_args; the host queues
// the ticket of a start link for the sign-in frame.
for (const [form, arg] of [
  ['--handoff= argument', (t) => `--handoff=${t}`],
  ['start link', (t) => `korvex-finance://launch?ticket=${t}`],
]) {
  test(`a hand-off ticket in the launch arguments signs the user in (${form})`, async () => {
    const ticket = await issueTicket();
    const host = await startWindow({ args: [arg(ticket)] });
    try {
      await host.page.waitFor(shellShown, 20000);
      const record = await waitForFile(host, (r) => !!r.accessToken);
      assert.equal(record.userKey.split(':')[1], record.orgId);
      assert.deepEqual(await host.page.evaluate('window.__korvexHost.invoke("take_pending_launcher_handoffs")'), []);
      // The ticket is spent.
      const again = await fetch(`${server.origin}/api/v1/auth/launcher-handoff`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ ticket }),
      });
      assert.notEqual(again.status, 200);
    } finally {
      await host.stop();
    }
  });
}
