// Starts the real korvex-finance under the current X display (the test
// script wraps the host suite in one `xvfb-run -a`; without DISPLAY the host
// is started through its own xvfb-run) and connects to its page over CDP.
//
// Every host gets a private HOME, KORVEX_SESSION_RUNTIME_DIR and TMPDIR, so
// hosts of different tests neither share sessions nor single-instance scopes.

import { execFile, spawn } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import http from 'node:http';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';

import { connectToPage } from '../lib/cdp.mjs';

export const APP_ORIGIN = 'korvex-app://finance';

export function buildDir() {
  return process.env.KORVEX_BUILD_DIR || fileURLToPath(new URL('../../../build', import.meta.url));
}

export function hostExecutable() {
  return join(buildDir(), 'host', 'korvex-finance');
}

// The client directory the build packed (KORVEX_CLIENT_DIST in CMakeCache).
export function packedClientDir() {
  const cache = readFileSync(join(buildDir(), 'CMakeCache.txt'), 'utf8');
  const m = cache.match(/^KORVEX_CLIENT_DIST:PATH=(.*)$/m);
  if (!m) throw new Error('KORVEX_CLIENT_DIST not found in CMakeCache.txt');
  return m[1];
}

export function freePort() {
  return new Promise((resolve, reject) => {
    const srv = createServer();
    srv.unref();
    srv.on('error', reject);
    srv.listen(0, '127.0.0.1', () => {
      const { port } = srv.address();
      srv.close(() => resolve(port));
    });
  });
}

// A bare page server standing in for a development server: every path
// answers a page titled `title`, except "/no-content", answered 204.
// `requests` lists the paths asked for.
export function pageServer(title) {
  const requests = [];
  const server = http.createServer((req, res) => {
    requests.push(req.url);
    if (req.url === '/no-content') {
      res.writeHead(204);
      res.end();
      return;
    }
    res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
    res.end(`<!doctype html><title>${title}</title><p>${req.url}</p>`);
  });
  return new Promise((resolve) =>
    server.listen(0, '127.0.0.1', () =>
      resolve({ server, requests, origin: `http://127.0.0.1:${server.address().port}` }),
    ),
  );
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const run = promisify(execFile);

function hostEnv(dirs, port, extra) {
  const env = {
    ...process.env,
    HOME: dirs.home,
    TMPDIR: dirs.tmp,
    KORVEX_SESSION_RUNTIME_DIR: dirs.runtime,
    QTWEBENGINE_CHROMIUM_FLAGS: '--disable-gpu',
    ...extra,
  };
  if (port) env.QTWEBENGINE_REMOTE_DEBUGGING = String(port);
  else delete env.QTWEBENGINE_REMOTE_DEBUGGING;
  if (process.getuid?.() === 0) env.QTWEBENGINE_DISABLE_SANDBOX = '1';
  if (!('KORVEX_DEV_URL' in extra)) delete env.KORVEX_DEV_URL;
  return env;
}

function launch(args, env, cwd) {
  const exe = hostExecutable();
  if (!existsSync(exe)) throw new Error(`${exe} is missing: build the host first`);
  const [cmd, argv] = env.DISPLAY ? [exe, args] : ['xvfb-run', ['-a', exe, ...args]];
  return spawn(cmd, argv, { env, cwd, detached: true, stdio: ['ignore', 'pipe', 'pipe'] });
}

function exited(proc) {
  return proc.exitCode !== null || proc.signalCode !== null;
}

function waitExit(proc, timeoutMs) {
  if (exited(proc)) return Promise.resolve(true);
  return new Promise((resolve) => {
    const t = setTimeout(() => resolve(false), timeoutMs);
    proc.once('exit', () => {
      clearTimeout(t);
      resolve(true);
    });
  });
}

// startHost({ args, env, urlPrefix }) -> host (urlPrefix: the page to wait for)
//   host.page        CdpSession on the client page
//   host.runtimeDir  the session runtime directory of this host
//   host.stderr()    everything the host wrote to stderr so far
//   host.secondStart(args, { cwd }) starts the program again with the same
//                    scope and resolves to { code, stderr } when it ends
//   host.stop()      ends the host and removes its directories
//
// privateEnv(dirs) may add variables that name places in the host's private
// directory (dirs.root), which is removed when the host stops.
export async function startHost({
  args = [],
  env = {},
  privateEnv = () => ({}),
  timeoutMs = 45000,
  urlPrefix = APP_ORIGIN,
} = {}) {
  const root = await mkdtemp(join(tmpdir(), 'korvex-host-'));
  const dirs = {
    root,
    home: join(root, 'home'),
    runtime: join(root, 'runtime'),
    tmp: join(root, 'tmp'),
  };
  const { mkdir } = await import('node:fs/promises');
  await Promise.all([mkdir(dirs.home), mkdir(dirs.tmp)]);

  env = { ...env, ...privateEnv(dirs) };
  const port = await freePort();
  const proc = launch(args, hostEnv(dirs, port, env), root);
  let stderr = '';
  proc.stderr.on('data', (d) => (stderr += d));
  proc.stdout.on('data', (d) => (stderr += d));

  const stop = async () => {
    page?.close();
    if (!exited(proc)) {
      try {
        process.kill(-proc.pid, 'SIGTERM');
      } catch {}
      if (!(await waitExit(proc, 5000))) {
        try {
          process.kill(-proc.pid, 'SIGKILL');
        } catch {}
        await waitExit(proc, 5000);
      }
    }
    await rm(root, { recursive: true, force: true });
  };

  let page;
  try {
    page = await Promise.race([
      connectToPage(port, { urlPrefix, timeoutMs }),
      waitExit(proc, timeoutMs + 1000).then(() => {
        throw new Error(`korvex-finance ended early (${proc.exitCode}):\n${stderr}`);
      }),
    ]);
    await page.waitFor(
      `location.href.startsWith(${JSON.stringify(urlPrefix)}) && document.readyState === "complete"`,
      timeoutMs,
    );
  } catch (e) {
    await stop();
    throw e;
  }

  return {
    proc,
    page,
    port,
    runtimeDir: dirs.runtime,
    home: dirs.home,
    stderr: () => stderr,
    async waitForStderr(pattern, ms = 10000) {
      const deadline = Date.now() + ms;
      while (Date.now() < deadline) {
        if (pattern.test(stderr)) return true;
        await sleep(100);
      }
      throw new Error(`stderr never matched ${pattern}:\n${stderr}`);
    },
    async secondStart(secondArgs = [], { cwd = root, timeout = 20000 } = {}) {
      const p = launch(secondArgs, hostEnv(dirs, 0, env), cwd);
      let out = '';
      p.stderr.on('data', (d) => (out += d));
      p.stdout.on('data', (d) => (out += d));
      if (!(await waitExit(p, timeout))) {
        try {
          process.kill(-p.pid, 'SIGKILL');
        } catch {}
        throw new Error(`second start did not end:\n${out}`);
      }
      return { code: p.exitCode, stderr: out };
    },
    stop,
  };
}

// startDisplay({ width, height, bottomMargin }) -> display
// A private Xvfb screen with the openbox window manager: windows get real
// decorations, and `bottomMargin` pixels at the bottom are kept free as a task
// bar would (the work area shrinks by them).
//   display.env      { DISPLAY } for startHost
//   display.x(cmd, args) runs an X client (xprop, xwininfo) on it, resolves to stdout
//   display.stop()
export async function startDisplay({ width = 1920, height = 1080, bottomMargin = 0 } = {}) {
  const root = await mkdtemp(join(tmpdir(), 'korvex-display-'));
  const config = join(root, 'rc.xml');
  await writeFile(
    config,
    `<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <margins><top>0</top><bottom>${bottomMargin}</bottom><left>0</left><right>0</right></margins>
</openbox_config>
`,
  );
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', `${width}x${height}x24`, '-nolisten', 'tcp'], {
    stdio: ['ignore', 'ignore', 'pipe', 'pipe'],
  });
  let xvfbLog = '';
  xvfb.stderr.on('data', (d) => (xvfbLog += d));
  const number = await new Promise((resolve, reject) => {
    let out = '';
    xvfb.stdio[3].on('data', (d) => {
      out += d;
      if (out.includes('\n')) resolve(out.trim());
    });
    xvfb.once('exit', () => reject(new Error(`Xvfb ended:\n${xvfbLog}`)));
  });
  const env = { DISPLAY: `:${number}` };
  const x = async (cmd, args) => (await run(cmd, args, { env: { ...process.env, ...env } })).stdout;
  const wm = spawn('openbox', ['--sm-disable', '--config-file', config], {
    env: { ...process.env, ...env, HOME: root },
    stdio: 'ignore',
  });
  const stop = async () => {
    for (const p of [wm, xvfb]) {
      if (!exited(p)) {
        p.kill('SIGTERM');
        await waitExit(p, 5000);
      }
    }
    await rm(root, { recursive: true, force: true });
  };
  try {
    // openbox is ready once it announces itself on the root window.
    const deadline = Date.now() + 15000;
    while (!/window id #/.test(await x('xprop', ['-root', '_NET_SUPPORTING_WM_CHECK']).catch(() => ''))) {
      if (exited(wm) || Date.now() > deadline) throw new Error('openbox did not start');
      await sleep(50);
    }
  } catch (e) {
    await stop();
    throw e;
  }
  return { env, x, stop };
}

// Signs in to the demo enterprise of a test server (lib/server.mjs) with the
// password form and waits for the shell. Confirmation boxes answer "no".
export async function signIn(page, server) {
  await page.waitFor('!!document.querySelector(\'input[name="password"]\')', 20000);
  await page.evaluate(`(() => {
    window.confirm = () => false;
    const set = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
    const fields = { company: 'Demo Trading', username: 'demo', password: ${JSON.stringify(server.password)} };
    for (const [name, value] of Object.entries(fields)) {
      const input = document.querySelector('input[name="' + name + '"]');
      set.call(input, value);
      input.dispatchEvent(new Event('input', { bubbles: true }));
    }
    document.querySelector('button[type="submit"]').click();
    return true;
  })()`);
  await page.waitFor('!!document.querySelector(\'[data-testid="shell"]\')', 20000);
}

// Opens a page the way a user does: the pointer rests on the rail's group
// button, the hover menu opens, the page's entry (by its place in the menu)
// is clicked. Resolves to the entry's label.
export async function openFromRail(page, group, index) {
  const box = await page.evaluate(`(() => {
    const r = document.querySelector('[data-group="${group}"]').getBoundingClientRect();
    return { x: r.x + r.width / 2, y: r.y + r.height / 2 };
  })()`);
  await page.send('Input.dispatchMouseEvent', { type: 'mouseMoved', x: 600, y: 400 });
  await page.send('Input.dispatchMouseEvent', { type: 'mouseMoved', x: box.x, y: box.y });
  await page.waitFor(`document.querySelectorAll('[role="menuitem"]').length > ${index}`, 5000);
  return page.evaluate(`(() => {
    const item = document.querySelectorAll('[role="menuitem"]')[${index}];
    const label = item.innerText.trim();
    item.click();
    return label;
  })()`);
}

// The shell's tab panel on show (pages may hold tab panels of their own, and
// those stay unhidden inside a hidden shell tab).
export const activePanel = `document.querySelector('section[role="tabpanel"][data-tab-id]:not([hidden])')`;
