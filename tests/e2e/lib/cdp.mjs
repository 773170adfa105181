// A small Chrome DevTools Protocol client for Node 20 (run with
// `node --experimental-websocket`). It speaks raw CDP because Playwright's
// connectOverCDP does not work against Qt WebEngine 6.4.
//
//   const targets = await listTargets(port);
//   const page = await connectToPage(port, { urlPrefix: 'korvex-app://finance' });
//   await page.evaluate('document.title');
//   await page.waitFor('document.readyState === "complete"', 5000);
//   await page.screenshot('artifacts/x.png');
//   page.on('Runtime.consoleAPICalled', (params) => ...);
//   page.close();

import { mkdir, writeFile } from 'node:fs/promises';
import { dirname } from 'node:path';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

export async function listTargets(port, host = '127.0.0.1') {
  const res = await fetch(`http://${host}:${port}/json/list`);
  if (!res.ok) throw new Error(`CDP /json/list answered HTTP ${res.status}`);
  return res.json();
}

// Waits until a page target (optionally whose url starts with urlPrefix)
// is listed, then connects to it.
export async function connectToPage(port, { urlPrefix = '', timeoutMs = 30000 } = {}) {
  const deadline = Date.now() + timeoutMs;
  let lastError;
  while (Date.now() < deadline) {
    try {
      const targets = await listTargets(port);
      const target = targets.find(
        (t) => t.type === 'page' && t.webSocketDebuggerUrl && t.url.startsWith(urlPrefix),
      );
      if (target) return await CdpSession.connect(target.webSocketDebuggerUrl);
      lastError = new Error(`no page target yet (${targets.map((t) => t.url).join(', ')})`);
    } catch (e) {
      lastError = e;
    }
    await sleep(200);
  }
  throw new Error(`no CDP page target on port ${port}: ${lastError?.message ?? 'timeout'}`);
}

export class CdpSession {
  #ws;
  #nextId = 1;
  #pending = new Map();
  #listeners = new Map();
  #closed = false;

  constructor(ws) {
    this.#ws = ws;
    ws.addEventListener('message', (ev) => this.#onMessage(ev.data));
    ws.addEventListener('close', () => {
      this.#closed = true;
      for (const { reject } of this.#pending.values()) reject(new Error('CDP socket closed'));
      this.#pending.clear();
    });
  }

  static connect(url) {
    if (typeof WebSocket !== 'function') {
      throw new Error('WebSocket is missing: run node with --experimental-websocket');
    }
    return new Promise((resolve, reject) => {
      const ws = new WebSocket(url);
      ws.addEventListener('open', () => resolve(new CdpSession(ws)), { once: true });
      ws.addEventListener('error', () => reject(new Error(`cannot connect to ${url}`)), {
        once: true,
      });
    });
  }

  #onMessage(data) {
    const msg = JSON.parse(typeof data === 'string' ? data : Buffer.from(data).toString('utf8'));
    if (msg.id !== undefined) {
      const p = this.#pending.get(msg.id);
      if (!p) return;
      this.#pending.delete(msg.id);
      if (msg.error) p.reject(new Error(`${p.method}: ${msg.error.message}`));
      else p.resolve(msg.result);
    } else if (msg.method) {
      for (const cb of this.#listeners.get(msg.method) ?? []) cb(msg.params);
    }
  }

  send(method, params = {}) {
    if (this.#closed) return Promise.reject(new Error('CDP socket closed'));
    const id = this.#nextId++;
    return new Promise((resolve, reject) => {
      this.#pending.set(id, { resolve, reject, method });
      this.#ws.send(JSON.stringify({ id, method, params }));
    });
  }

  on(method, callback) {
    if (!this.#listeners.has(method)) this.#listeners.set(method, new Set());
    this.#listeners.get(method).add(callback);
    return () => this.#listeners.get(method).delete(callback);
  }

  // Evaluates an expression in the page (awaiting a promise result) and
  // returns its value; a thrown exception becomes a rejected Error.
  async evaluate(expression) {
    const r = await this.send('Runtime.evaluate', {
      expression,
      awaitPromise: true,
      returnByValue: true,
      userGesture: true,
    });
    if (r.exceptionDetails) {
      const d = r.exceptionDetails;
      const text = d.exception?.description ?? d.exception?.value ?? d.text;
      throw new Error(`page threw: ${typeof text === 'string' ? text : JSON.stringify(text)}`);
    }
    return r.result.value;
  }

  // Polls a page expression until it is truthy; returns its value.
  async waitFor(expression, timeoutMs = 10000, intervalMs = 100) {
    const deadline = Date.now() + timeoutMs;
    let last;
    for (;;) {
      try {
        last = await this.evaluate(expression);
        if (last) return last;
      } catch (e) {
        last = e.message;
      }
      if (Date.now() >= deadline) {
        throw new Error(`timed out after ${timeoutMs} ms waiting for ${expression} (last: ${last})`);
      }
      await sleep(intervalMs);
    }
  }

  async navigate(url) {
    return this.send('Page.navigate', { url });
  }

  // Captures the page as PNG, writes it to path and returns the bytes.
  async screenshot(path) {
    const { data } = await this.send('Page.captureScreenshot', { format: 'png' });
    const bytes = Buffer.from(data, 'base64');
    if (path) {
      await mkdir(dirname(path), { recursive: true });
      await writeFile(path, bytes);
    }
    return bytes;
  }

  close() {
    if (!this.#closed) this.#ws.close();
    this.#closed = true;
  }
}
