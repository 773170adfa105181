/**
 * Toasts through which pages report outcomes: plain (success or error, one
 * line) and titled (title, optional description, success / danger / warning).
 * All show at the top right for 3 seconds.
 */
import { addToast } from "@heroui/react";
import type { ReactNode } from "react";

export const TOAST_TIMEOUT_MS = 3000;

export type ToastColor = "success" | "danger" | "warning";

export interface TitledToast {
  title: ReactNode;
  description?: ReactNode;
  color: ToastColor;
}

const MARK_CLASS: Record<ToastColor, string> = {
  success: "text-success",
  danger: "text-danger",
  warning: "text-warning",
};

/** Content surface, foreground text, thin neutral border; only the mark carries the colour. */
export function showToast({ title, description, color }: TitledToast): void {
  addToast({
    title,
    description,
    color,
    timeout: TOAST_TIMEOUT_MS,
    classNames: {
      base: "bg-content1 text-foreground border border-default-200 shadow-md",
      title: "text-foreground font-medium",
      description: "text-default-600",
      icon: `${MARK_CLASS[color]} fill-current`,
    },
  });
}

export const toast = {
  success(text: ReactNode): void {
    showToast({ title: text, color: "success" });
  },
  error(text: ReactNode): void {
    showToast({ title: text, color: "danger" });
  },
};
