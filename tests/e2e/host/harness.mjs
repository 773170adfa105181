// Starts the real korvex-finance under the current X display (the test
// script wraps the host suite in one `xvfb-run -a`; without DISPLAY the host
// is started through its own xvfb-run) and connects to its page over CDP.
//
// Every host gets a private HOME, KORVEX_SESSION_RUNTIME_DIR and TMPDIR, so
// hosts of different tests neither share sessions nor single-instance scopes.

import { spawn } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { mkdtemp, rm } from 'node:fs/promises';
import http from 'node:http';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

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
// answers a page titled `title`.
export function pageServer(title) {
  const server = http.createServer((req, res) => {
    res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
    res.end(`<!doctype html><title>${title}</title><p>${req.url}</p>`);
  });
  return new Promise((resolve) =>
    server.listen(0, '127.0.0.1', () => resolve({ server, origin: `http://127.0.0.1:${server.address().port}` })),
  );
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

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
  const [cmd, argv] = process.env.DISPLAY ? [exe, args] : ['xvfb-run', ['-a', exe, ...args]];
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
export async function startHost({ args = [], env = {}, timeoutMs = 45000, urlPrefix = APP_ORIGIN } = {}) {
  const root = await mkdtemp(join(tmpdir(), 'korvex-host-'));
  const dirs = {
    root,
    home: join(root, 'home'),
    runtime: join(root, 'runtime'),
    tmp: join(root, 'tmp'),
  };
  const { mkdir } = await import('node:fs/promises');
  await Promise.all([mkdir(dirs.home), mkdir(dirs.tmp)]);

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
