// Deep-link intake in the real host: links of the start, and a second start
// of the program that hands its arguments to the running instance.
import assert from "node:assert/strict";
import { test } from "node:test";

import { pageServer, startHost } from "./harness.mjs";

const ssoLink = "korvex-finance://sso/result?code=a%20b&state=x";
const ticket = "0123456789abcdef0123456789abcdef01234567";

// Collects every host event the page receives into window.__events.
const listen = `(() => {
  window.__events = [];
  const h = window.__korvexHost;
  for (const name of ['sso-result', 'launcher-handoff', h.events.deepLinks]) {
    h.on(name, (payload) => window.__events.push([name, payload]));
  }
  return h.invoke('get_launch_args').then(() => true);
})()`;

test("a second start with an SSO link queues it twice and announces it twice", async () => {
  const host = await startHost();
  try {
    const page = host.page;
    await page.evaluate(listen);

    const second = await host.secondStart([ssoLink]);
    assert.equal(second.code, 0, second.stderr);
    await page.waitFor("window.__events.length >= 3", 5000);
    await new Promise((r) => setTimeout(r, 300));
    const events = await page.evaluate("window.__events");
    assert.deepEqual(events, [
      ["deep-link-opened", [ssoLink]],
      ["sso-result", "code=a%20b&state=x"],
      ["sso-result", "code=a%20b&state=x"],
    ]);
    // The client in the page takes the queue itself when the event arrives
    // and shows the single sign-on result (this query has no ticket: the
    // failure view). Whatever it left is still queued for the test.
    const taken = await page.evaluate(
      'window.__korvexHost.invoke("take_pending_sso_results")',
    );
    if (taken.length === 0) {
      await page.waitFor(
        'document.body.innerText.includes("SSO 登录失败")',
        5000,
      );
    } else {
      assert.deepEqual(taken, ["code=a%20b&state=x", "code=a%20b&state=x"]);
    }
    assert.deepEqual(
      await page.evaluate(
        'window.__korvexHost.invoke("take_pending_sso_results")',
      ),
      [],
    );
    assert.deepEqual(
      await page.evaluate("window.__korvexHost.getCurrentLinks()"),
      [ssoLink],
    );

    // A hand-off ticket argument among others is announced once, not delivered
    // as a deep link.
    await page.evaluate("window.__events = []");
    const third = await host.secondStart(["--handoff=" + ticket, "--other"]);
    assert.equal(third.code, 0, third.stderr);
    await page.waitFor("window.__events.length >= 1", 5000);
    assert.deepEqual(await page.evaluate("window.__events"), [
      ["launcher-handoff", ticket],
    ]);
    // Taken by the test, or already by the client (which redeems it).
    const handoffs = await page.evaluate(
      'window.__korvexHost.invoke("take_pending_launcher_handoffs")',
    );
    assert.ok(
      handoffs.length === 0 ||
        (handoffs.length === 1 && handoffs[0] === ticket),
      String(handoffs),
    );

    // Without arguments it only brings the window forward.
    await page.evaluate("window.__events = []");
    const bare = await host.secondStart([]);
    assert.equal(bare.code, 0, bare.stderr);
    await new Promise((r) => setTimeout(r, 500));
    assert.deepEqual(await page.evaluate("window.__events"), []);
    assert.equal(host.proc.exitCode, null, "the first instance keeps running");
  } finally {
    await host.stop();
  }
});

test("links of the start are queued for the page without events", async () => {
  // A bare page instead of the client, which would take the queues itself
  // as soon as it boots.
  const dev = await pageServer("dev");
  const startLink = `korvex-finance://launch?ticket=${ticket}`;
  const host = await startHost({
    args: [startLink],
    env: { KORVEX_DEV_URL: `${dev.origin}/` },
    urlPrefix: dev.origin,
  });
  try {
    const page = host.page;
    assert.deepEqual(
      await page.evaluate("window.__korvexHost.getCurrentLinks()"),
      [startLink],
    );
    assert.deepEqual(
      await page.evaluate(
        'window.__korvexHost.invoke("take_pending_launcher_handoffs")',
      ),
      [ticket],
    );
    assert.deepEqual(
      await page.evaluate(
        'window.__korvexHost.invoke("take_pending_sso_results")',
      ),
      [],
    );
  } finally {
    await host.stop();
    dev.server.close();
  }
});
