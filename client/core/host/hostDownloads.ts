/**
 * Saving a file inside the desktop host: the page hands the bytes to the web
 * view's download (a temporary object link), the host saves them into the
 * download folder and reports progress and the end through its download
 * event. The save settles with that end: a toast tells where the file is and
 * offers to open its folder; a failure rejects, for the page to report.
 */
import { i18next } from "../i18n/i18n";
import { showToast } from "../toast/toast";
import { downloadEventName, onHostEvent, openHostDownloadFolder, type HostDownloadEvent } from "./hostBridge";

/** Without any word from the host for this long the save counts as failed. */
export const HOST_DOWNLOAD_SILENCE_MS = 30_000;

/** Clicks a temporary link that downloads `url` under `fileName`. */
export function clickDownloadLink(url: string, fileName: string): void {
  const link = document.createElement("a");
  link.href = url;
  link.download = fileName;
  link.rel = "noopener";
  link.style.display = "none";
  document.body.appendChild(link);
  link.click();
  link.remove();
}

function text(key: string, options?: Record<string, unknown>): string {
  return i18next.t(key, { ns: "common", ...options });
}

export function saveThroughHost(blob: Blob, fileName: string): Promise<void> {
  return new Promise<void>((resolve, reject) => {
    const url = URL.createObjectURL(blob);
    let timer: number | undefined;
    const finish = () => {
      window.clearTimeout(timer);
      off();
      // The host has read the bytes (or given up): the link is no longer needed.
      URL.revokeObjectURL(url);
    };
    const armSilence = () => {
      window.clearTimeout(timer);
      timer = window.setTimeout(() => {
        finish();
        reject(new Error(text("hostDownload.noAnswer")));
      }, HOST_DOWNLOAD_SILENCE_MS);
    };
    const off = onHostEvent<HostDownloadEvent>(downloadEventName(), (event) => {
      if (!event || event.url !== url) return;
      if (event.state === "progress") {
        armSilence();
        return;
      }
      finish();
      if (event.state === "completed") {
        showToast({
          title: text("hostDownload.savedTo", { path: event.path ?? event.fileName }),
          color: "success",
          action: {
            label: text("hostDownload.openFolder"),
            onPress: () => void openHostDownloadFolder(event.id),
          },
        });
        resolve();
      } else {
        reject(new Error(text("hostDownload.failed", { reason: event.error ?? "" })));
      }
    });
    armSilence();
    clickDownloadLink(url, fileName);
  });
}
