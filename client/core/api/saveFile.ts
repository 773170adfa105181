/**
 * How a downloaded file reaches the user's disk. By default the web view's own
 * download: a temporary object link, clicked once and removed, released 10 s
 * later. The desktop host may install a save dialog of its own instead.
 */
export type FileSaver = (blob: Blob, fileName: string) => void | Promise<void>;

const RELEASE_AFTER_MS = 10_000;

export const downloadThroughLink: FileSaver = (blob, fileName) => {
  const url = URL.createObjectURL(blob);
  const link = document.createElement("a");
  link.href = url;
  link.download = fileName;
  link.rel = "noopener";
  link.style.display = "none";
  document.body.appendChild(link);
  link.click();
  link.remove();
  window.setTimeout(() => URL.revokeObjectURL(url), RELEASE_AFTER_MS);
};

let saver: FileSaver = downloadThroughLink;

export function setFileSaver(next: FileSaver | null): void {
  saver = next ?? downloadThroughLink;
}

export function saveFile(blob: Blob, fileName: string): Promise<void> {
  return Promise.resolve(saver(blob, fileName));
}

/** An export's file name: prefix, "_", the current epoch milliseconds and ".xlsx". */
export function exportFileName(prefix: string, now: number = Date.now()): string {
  return `${prefix}_${now}.xlsx`;
}
