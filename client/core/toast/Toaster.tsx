import { ToastProvider } from "@heroui/react";
import { useEffect } from "react";
import { onHostEvent, printEventName, type HostPrintEvent } from "../host/hostBridge";
import { i18next } from "../i18n/i18n";
import { showToast, TOAST_TIMEOUT_MS } from "./toast";

/** Tells how a print of the page ended: where its PDF file went, or why it failed. */
function usePrintOutcomes() {
  useEffect(
    () =>
      onHostEvent<HostPrintEvent>(printEventName(), (event) => {
        if (!event) return;
        if (!event.ok) {
          showToast({
            title: i18next.t("hostPrint.failed", { ns: "common", reason: event.error ?? "" }),
            color: "danger",
          });
        } else if (event.path) {
          showToast({ title: i18next.t("hostPrint.savedTo", { ns: "common", path: event.path }), color: "success" });
        }
      }),
    [],
  );
}

/** The one toaster: top right, content surface, foreground text, thin neutral border; the mark carries the colour. */
export function Toaster() {
  usePrintOutcomes();
  return (
    <ToastProvider
      placement="top-right"
      maxVisibleToasts={5}
      toastProps={{
        timeout: TOAST_TIMEOUT_MS,
        variant: "flat",
      }}
    />
  );
}
