// The main window's fit at start in the real window, with literal rectangles:
// first on the suite's 1920 x 1080 screen without a window manager (no
// decoration), then under the openbox window manager on private screens whose
// work area leaves a 40-pixel task bar, with the frame openbox draws.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { startDisplay, startHost } from './harness.mjs';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

describe('without a window manager (1920 x 1080, no decoration)', () => {
  const cases = [
    // The 1280 x 800 wish fits: kept and centred.
    { scale: '1', screen: { availWidth: 1920, availHeight: 1080 }, want: { width: 1280, height: 800, left: 320, top: 140 } },
    // 1280 x 800 logical is 1920 x 1200 physical: 9/10 of the work area binds
    // (1728 x 972 physical, centred at 96, 54), in logical pixels.
    { scale: '1.5', screen: { availWidth: 1280, availHeight: 720 }, want: { width: 1152, height: 648, left: 64, top: 36 } },
  ];
  for (const { scale, screen, want } of cases) {
    test(`at scale ${scale} the window is ${want.width} x ${want.height} at ${want.left}, ${want.top}`, async () => {
      const host = await startHost({ env: { QT_SCALE_FACTOR: scale } });
      try {
        // The view takes its size once the window is shown; wait for that.
        await host.page.waitFor('innerWidth > 300 && innerHeight > 300', 10000);
        const got = await host.page.evaluate(`({
          width: innerWidth, height: innerHeight, left: screenX, top: screenY,
          availWidth: screen.availWidth, availHeight: screen.availHeight, dpr: devicePixelRatio })`);
        assert.equal(got.dpr, Number(scale));
        assert.deepEqual({ availWidth: got.availWidth, availHeight: got.availHeight }, screen);
        assert.deepEqual({ width: got.width, height: got.height, left: got.left, top: got.top }, want);
      } finally {
        await host.stop();
      }
    });
  }
});

// The main window as the X server sees it: its client area (inner), the
// frame extents openbox set, the outer rectangle, the minimum size asked for.
async function windowOnScreen(display) {
  const clients = await display.x('xprop', ['-root', '_NET_CLIENT_LIST']);
  const id = clients.match(/window id # (0x[0-9a-f]+)/)?.[1];
  if (!id) return null;
  const info = await display.x('xwininfo', ['-id', id]);
  const num = (label) => Number(info.match(new RegExp(`${label}:\\s+(-?\\d+)`))[1]);
  const props = await display.x('xprop', ['-id', id, '_NET_FRAME_EXTENTS', 'WM_NORMAL_HINTS']);
  const extents = props.match(/_NET_FRAME_EXTENTS\(CARDINAL\) = (\d+), (\d+), (\d+), (\d+)/);
  if (!extents) return null;
  const [left, right, top, bottom] = extents.slice(1).map(Number);
  const min = props.match(/minimum size: (\d+) by (\d+)/);
  const inner = { width: num('Width'), height: num('Height') };
  const x = num('Absolute upper-left X');
  const y = num('Absolute upper-left Y');
  return {
    inner,
    decoration: { width: left + right, height: top + bottom },
    outer: { x: x - left, y: y - top, width: inner.width + left + right, height: inner.height + top + bottom },
    minimum: min ? { width: Number(min[1]), height: Number(min[2]) } : null,
  };
}

// Polls until the window matches `expected(window)`; returns the last reading.
async function settledWindow(display, expected, ms = 15000) {
  const deadline = Date.now() + ms;
  let last = null;
  while (Date.now() < deadline) {
    last = await windowOnScreen(display);
    if (last) {
      try {
        assert.deepEqual(last, expected(last));
        return last;
      } catch {}
    }
    await sleep(100);
  }
  return last;
}

describe('under the openbox window manager (decorated frame)', () => {
  const cases = [
    {
      // 1920 x 1040 work area: the window keeps 1280 x 800, minimum 900 x 560,
      // the outer top-left at ((1920 - dw - 1280) / 2, (1040 - dh - 800) / 2).
      name: '1920 x 1080 screen, 1920 x 1040 work area: kept and centred with its frame',
      screen: { width: 1920, height: 1080, bottomMargin: 40 },
      workArea: '0, 0, 1920, 1040',
      expected: ({ decoration: d }) => ({
        inner: { width: 1280, height: 800 },
        decoration: d,
        outer: {
          x: Math.floor((1920 - d.width - 1280) / 2),
          y: Math.floor((1040 - d.height - 800) / 2),
          width: 1280 + d.width,
          height: 800 + d.height,
        },
        minimum: { width: 900, height: 560 },
      }),
    },
    {
      // 1366 x 728 work area: the outer rectangle may use min(1229, 1334) x
      // min(655, 696) and lands at (68, 36) whatever the frame.
      name: '1366 x 768 screen, 1366 x 728 work area: shrunk to 9/10 with its frame',
      screen: { width: 1366, height: 768, bottomMargin: 40 },
      workArea: '0, 0, 1366, 728',
      expected: ({ decoration: d }) => ({
        inner: { width: 1229 - d.width, height: 655 - d.height },
        decoration: d,
        outer: { x: 68, y: 36, width: 1229, height: 655 },
        minimum: { width: 900, height: 560 },
      }),
    },
  ];
  for (const c of cases) {
    test(c.name, async () => {
      const display = await startDisplay(c.screen);
      let host;
      try {
        assert.match(await display.x('xprop', ['-root', '_NET_WORKAREA']), new RegExp(`= ${c.workArea}`));
        host = await startHost({ env: display.env });
        const got = await settledWindow(display, c.expected);
        assert.ok(got, 'the window is managed by openbox');
        assert.ok(got.decoration.width > 0 && got.decoration.height > 0, 'openbox draws a frame');
        assert.deepEqual(got, c.expected(got));
      } finally {
        await host?.stop();
        await display.stop();
      }
    });
  }
});
