import { ToastProvider } from "@heroui/react";
import { TOAST_TIMEOUT_MS } from "./toast";

/** The one toaster: top right, content surface, foreground text, thin neutral border; the mark carries the colour. */
export function Toaster() {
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
