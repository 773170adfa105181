// The six host commands, called by the page through window.__korvexHost in the
// real window, against the host's private session runtime directory.
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { writeFile } from 'node:fs/promises';
import { spawn } from 'node:child_process';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { buildDir, startHost } from './harness.mjs';

let host;
before(async () => {
  host = await startHost();
});
after(async () => {
  await host?.stop();
});

const invoke = (command, args) =>
  host.page.evaluate(
    `window.__korvexHost.invoke(${JSON.stringify(command)}, ${JSON.stringify(args ?? {})})
       .then((value) => ({ ok: true, value }), (error) => ({ ok: false, error }))`,
  );

const writeArgs = {
  accessToken: 'access-1',
  refreshToken: 'refresh-1',
  idToken: null,
  expiresAt: Date.now() + 3600_000,
  orgId: 'org-7',
  userKey: 'user-3:org-7',
  scopes: ['finance:read'],
  updatedBy: 'korvex-finance',
  expectedSession: null,
};

test('session commands: read, write, guarded write, clear', async () => {
  const sessionFile = join(host.runtimeDir, 'korvex-session.json');
  assert.deepEqual(await invoke('read_session_credential'), { ok: true, value: null });

  assert.deepEqual(await invoke('write_session_credential', writeArgs), { ok: true, value: null });
  const stored = JSON.parse(readFileSync(sessionFile, 'utf8'));
  assert.equal(stored.accessToken, 'access-1');
  assert.equal(stored.userKey, 'user-3:org-7');

  const read = await invoke('read_session_credential');
  assert.equal(read.ok, true);
  assert.deepEqual(Object.keys(read.value), [
    'loggedOut', 'accessToken', 'refreshToken', 'idToken', 'expiresAt', 'orgId', 'userKey',
    'scopes', 'updatedBy', 'updatedAt',
  ]);
  assert.equal(read.value.loggedOut, false);
  assert.equal(read.value.updatedAt, stored.updatedAt);

  // A fractional expiry is an argument error and leaves the file alone.
  const before = readFileSync(sessionFile, 'utf8');
  const bad = await invoke('write_session_credential', { ...writeArgs, expiresAt: 1.5 });
  assert.equal(bad.ok, false);
  assert.match(bad.error, /expiresAt/);
  assert.equal(readFileSync(sessionFile, 'utf8'), before);

  // Renewal guarded by the view just read.
  const guard = {
    accessToken: read.value.accessToken,
    refreshToken: read.value.refreshToken,
    userKey: read.value.userKey,
    updatedAt: read.value.updatedAt,
  };
  const renewed = {
    ...writeArgs,
    accessToken: 'access-2',
    expiresAt: writeArgs.expiresAt + 1000,
    expectedSession: guard,
  };
  assert.deepEqual(await invoke('write_session_credential', renewed), { ok: true, value: null });
  assert.deepEqual(await invoke('write_session_credential', renewed), {
    ok: false,
    error: 'session changed',
  });

  assert.deepEqual(await invoke('clear_session_credential'), { ok: true, value: null });
  assert.equal(existsSync(sessionFile), false);
  const out = await invoke('read_session_credential');
  assert.equal(out.value.loggedOut, true);
  assert.equal(out.value.updatedBy, 'logout');
  const audit = readFileSync(join(host.runtimeDir, 'korvex-session.audit.jsonl'), 'utf8');
  assert.match(audit, /^\{"at":\d+,"event":"explicit_logout","pid":\d+,"process":"korvex-finance"\}\n$/);

  // A remembered session cannot come back after the sign-out.
  const remembered = {
    ...writeArgs,
    expectedSession: { accessToken: null, refreshToken: null, userKey: null, updatedAt: null },
  };
  assert.deepEqual(await invoke('write_session_credential', remembered), {
    ok: false,
    error: 'session changed',
  });
});

test('take commands and get_launch_args answer; unknown names fail', async () => {
  assert.deepEqual(await invoke('take_pending_sso_results'), { ok: true, value: [] });
  assert.deepEqual(await invoke('take_pending_launcher_handoffs'), { ok: true, value: [] });
  const args = await invoke('get_launch_args');
  assert.equal(args.ok, true);
  assert.match(args.value[0], /korvex-finance$/);
  assert.deepEqual(await invoke('read_session'), {
    ok: false,
    error: 'Command read_session not found',
  });
});

test('a write waiting for the session lock keeps the window responsive', async () => {
  // Another process holds the lock until told to let go; the page's write
  // waits for it on a worker thread while the page keeps answering.
  const release = join(host.runtimeDir, '..', 'release-lock');
  const holder = spawn(join(buildDir(), 'host', 'core', 'korvex_session_helper'), [
    host.runtimeDir,
    'hold-until',
    release,
  ]);
  try {
    await new Promise((resolve, reject) => {
      holder.stdout.once('data', resolve);
      holder.once('exit', (code) => reject(new Error(`lock holder ended with ${code}`)));
    });
    await host.page.evaluate(`window.__pendingWrite = window.__korvexHost.invoke(
      'write_session_credential', ${JSON.stringify({ ...writeArgs, accessToken: 'late' })})
      .then(() => 'written', (e) => e), true`);
    assert.equal(await host.page.evaluate('1 + 1'), 2, 'the page answers while the write waits');
    const raced = await host.page.evaluate(
      'Promise.race([window.__pendingWrite, new Promise((r) => setTimeout(() => r("waiting"), 300))])',
    );
    assert.equal(raced, 'waiting', 'the write waits for the lock');
  } finally {
    await writeFile(release, '');
  }
  assert.equal(await host.page.evaluate('window.__pendingWrite'), 'written');
});
