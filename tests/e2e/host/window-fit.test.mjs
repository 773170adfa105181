// The main window's fit at start, in the real window under Xvfb (no window
// manager, so the decoration is 0): 1280 x 800 logical wished, at most 9/10
// of the work area and 16 logical pixels of margin, centred.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { startHost } from './harness.mjs';

// The expected inner size and position in logical pixels for a work area of
// aw x ah logical pixels at scale s.
function expectedFit(aw, ah, s) {
  const W = Math.round(aw * s);
  const H = Math.round(ah * s);
  const m = Math.round(16 * s);
  const w = Math.max(Math.min(Math.min(Math.floor((W * 9) / 10), Math.max(W - 2 * m, 0)), Math.round(1280 * s)), 1);
  const h = Math.max(Math.min(Math.min(Math.floor((H * 9) / 10), Math.max(H - 2 * m, 0)), Math.round(800 * s)), 1);
  return {
    width: Math.round(w / s),
    height: Math.round(h / s),
    left: Math.round(Math.floor((W - w) / 2) / s),
    top: Math.round(Math.floor((H - h) / 2) / s),
  };
}

for (const scale of ['1', '1.5']) {
  test(`the window is fitted and centred in the work area at scale ${scale}`, async () => {
    const host = await startHost({ env: { QT_SCALE_FACTOR: scale } });
    try {
      // The view takes its size once the window is shown; wait for that.
      await host.page.waitFor('innerWidth > 300 && innerHeight > 300', 10000);
      const got = await host.page.evaluate(`({
        width: innerWidth, height: innerHeight, left: screenX, top: screenY,
        aw: screen.availWidth, ah: screen.availHeight, dpr: devicePixelRatio })`);
      assert.equal(got.dpr, Number(scale));
      const want = expectedFit(got.aw, got.ah, got.dpr);
      assert.deepEqual(
        { width: got.width, height: got.height, left: got.left, top: got.top },
        want,
        `work area ${got.aw}x${got.ah} at ${got.dpr}`,
      );
    } finally {
      await host.stop();
    }
  });
}
