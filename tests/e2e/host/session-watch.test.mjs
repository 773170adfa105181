// The session watcher in the real host: a session file written by another
// process reaches the page as host events within one poll (2 s).
import assert from 'node:assert/strict';
import { renameSync, rmSync, writeFileSync, mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { startHost } from './harness.mjs';

let host;
before(async () => {
  host = await startHost();
  await host.page.evaluate(`(() => {
    window.__events = [];
    for (const name of ['korvex-session-changed', 'korvex-identity-changed']) {
      window.__korvexHost.on(name, (payload) => window.__events.push([name, payload]));
    }
    return window.__korvexHost.invoke('get_launch_args').then(() => true);
  })()`);
});
after(async () => {
  await host?.stop();
});

// Writes the session file the way another application of the family does.
function writeSession(fields) {
  mkdirSync(host.runtimeDir, { recursive: true });
  const record = {
    version: 1,
    accessToken: 'a',
    refreshToken: 'r',
    expiresAt: 4102444800000,
    scopes: [],
    updatedAt: Date.now(),
    updatedBy: 'other-app',
    ...fields,
  };
  const temp = join(host.runtimeDir, 'korvex-session.tmp.outside');
  writeFileSync(temp, JSON.stringify(record, null, 2));
  renameSync(temp, join(host.runtimeDir, 'korvex-session.json'));
}

async function eventsWithin(ms, count) {
  const started = Date.now();
  await host.page.waitFor(`window.__events.length >= ${count}`, ms);
  const elapsed = Date.now() - started;
  const events = await host.page.evaluate('window.__events.splice(0)');
  return { events, elapsed };
}

test('sign-in, another user, and sign-out from outside reach the page', async () => {
  writeSession({ userKey: 'user-1:org-1' });
  let { events } = await eventsWithin(3000, 2);
  assert.deepEqual(events, [
    ['korvex-session-changed', null],
    ['korvex-identity-changed', 'user-1:org-1'],
  ]);

  writeSession({ userKey: 'user-2:org-1', accessToken: 'b' });
  ({ events } = await eventsWithin(3000, 2));
  assert.deepEqual(events, [
    ['korvex-session-changed', null],
    ['korvex-identity-changed', 'user-2:org-1'],
  ]);

  // A token renewal for the same user changes the session, not the identity.
  writeSession({ userKey: 'user-2:org-1', accessToken: 'c' });
  ({ events } = await eventsWithin(3000, 1));
  await new Promise((r) => setTimeout(r, 300));
  events.push(...(await host.page.evaluate('window.__events.splice(0)')));
  assert.deepEqual(events, [['korvex-session-changed', null]]);

  rmSync(join(host.runtimeDir, 'korvex-session.json'));
  ({ events } = await eventsWithin(3000, 2));
  assert.deepEqual(events, [
    ['korvex-session-changed', null],
    ['korvex-identity-changed', null],
  ]);
});
