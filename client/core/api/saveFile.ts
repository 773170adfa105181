import { hostSavesDownloads } from "../host/hostBridge";
import { clickDownloadLink, saveThroughHost } from "../host/hostDownloads";

/**
 * How a downloaded file reaches the user's disk. In a browser, the web view's
 * own download: a temporary object link, clicked once and removed, released
 * 10 s later. Inside the desktop host the host saves it into the download
 * folder and the save settles when the file is there (or failed).
 */
export type FileSaver = (blob: Blob, fileName: string) => void | Promise<void>;

const RELEASE_AFTER_MS = 10_000;

export const downloadThroughLink: FileSaver = (blob, fileName) => {
  const url = URL.createObjectURL(blob);
  clickDownloadLink(url, fileName);
  window.setTimeout(() => URL.revokeObjectURL(url), RELEASE_AFTER_MS);
};

let saver: FileSaver | null = null;

/** Replaces the saver; null restores the default (the host's, else the link). */
export function setFileSaver(next: FileSaver | null): void {
  saver = next;
}

export function saveFile(blob: Blob, fileName: string): Promise<void> {
  const save = saver ?? (hostSavesDownloads() ? saveThroughHost : downloadThroughLink);
  return Promise.resolve(save(blob, fileName));
}

/** An export's file name: prefix, "_", the current epoch milliseconds and ".xlsx". */
export function exportFileName(prefix: string, now: number = Date.now()): string {
  return `${prefix}_${now}.xlsx`;
}
