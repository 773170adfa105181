// @vitest-environment jsdom
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import zhCommon from "../../locales/zh-CN/common.json";
import { i18next, i18nOptions } from "../i18n/i18n";
import type { HostDownloadEvent, KorvexHostBridge } from "./hostBridge";
import { HOST_DOWNLOAD_SILENCE_MS, saveThroughHost } from "./hostDownloads";

const shown = vi.hoisted(() => [] as { title: unknown; action?: { onPress: () => void } }[]);
vi.mock("../toast/toast", () => ({ showToast: (t: (typeof shown)[number]) => shown.push(t) }));

/** The host's side as the page sees it: events are sent by the test. */
function installHost() {
  const listeners = new Set<(p: unknown) => void>();
  const opened: number[] = [];
  const host: KorvexHostBridge = {
    invoke: async () => null,
    on: (name, cb) => {
      if (name !== "korvex-download") return () => undefined;
      listeners.add(cb);
      return () => listeners.delete(cb);
    },
    openDownloadFolder: async (id) => (opened.push(id), true),
    events: { download: "korvex-download" },
  };
  window.__korvexHost = host;
  return { send: (e: Partial<HostDownloadEvent>) => listeners.forEach((cb) => cb(e)), listeners, opened };
}

let clicked: string[];
let revoked: string[];
beforeAll(async () => {
  await i18next.init({ ...i18nOptions("zh-CN"), ns: ["common"], resources: { "zh-CN": { common: zhCommon } } });
});
beforeEach(() => {
  shown.length = 0;
  clicked = [];
  revoked = [];
  let n = 0;
  URL.createObjectURL = () => `blob:korvex-app://finance/${++n}`;
  URL.revokeObjectURL = (url) => void revoked.push(url);
  vi.spyOn(HTMLAnchorElement.prototype, "click").mockImplementation(function (this: HTMLAnchorElement) {
    clicked.push(`${this.getAttribute("href")} ${this.download}`);
  });
});
afterEach(() => {
  delete window.__korvexHost;
  vi.restoreAllMocks();
  vi.useRealTimers();
});

describe("saveThroughHost", () => {
  it("settles when the host has saved its own download, then offers the folder", async () => {
    const host = installHost();
    const saved = saveThroughHost(new Blob(["x"]), "periods.xlsx");
    expect(clicked).toEqual(["blob:korvex-app://finance/1 periods.xlsx"]);
    // Another download's end is not this one's.
    host.send({ id: 9, url: "blob:korvex-app://finance/other", state: "completed", path: "/d/other.xlsx" });
    host.send({ id: 3, url: "blob:korvex-app://finance/1", state: "progress" });
    host.send({ id: 3, url: "blob:korvex-app://finance/1", state: "completed", path: "/d/periods (1).xlsx" });
    await saved;
    expect(shown.map((t) => t.title)).toEqual(["已保存到 /d/periods (1).xlsx"]);
    shown[0].action?.onPress();
    expect(host.opened).toEqual([3]);
    expect(revoked).toEqual(["blob:korvex-app://finance/1"]);
    expect(host.listeners.size).toBe(0);
  });

  it("fails with the host's reason, or when the host stays silent", async () => {
    const host = installHost();
    const refused = saveThroughHost(new Blob(["x"]), "a.xlsx");
    host.send({ id: 1, url: "blob:korvex-app://finance/1", state: "failed", error: "disk full" });
    await expect(refused).rejects.toThrow("保存文件失败：disk full");

    vi.useFakeTimers();
    const silent = saveThroughHost(new Blob(["x"]), "b.xlsx");
    const outcome = expect(silent).rejects.toThrow("保存文件没有回应，请重试");
    vi.advanceTimersByTime(HOST_DOWNLOAD_SILENCE_MS);
    await outcome;
    expect(shown).toEqual([]);
    expect(revoked).toEqual(["blob:korvex-app://finance/1", "blob:korvex-app://finance/2"]);
    expect(host.listeners.size).toBe(0);
  });
});
