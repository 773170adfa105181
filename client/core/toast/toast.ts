/**
 * Toasts through which pages report outcomes: plain (success or error, one
 * line) and titled (title, optional description, success / danger / warning,
 * optionally one action button). All show at the top right for 3 seconds; one
 * with an action stays 6 seconds, long enough to reach its button.
 */
import { addToast, Button } from "@heroui/react";
import { createElement, type ReactNode } from "react";

export const TOAST_TIMEOUT_MS = 3000;
export const ACTION_TOAST_TIMEOUT_MS = 6000;

export interface ToastAction {
  label: ReactNode;
  onPress: () => void;
}

export type ToastColor = "success" | "danger" | "warning";

export interface TitledToast {
  title: ReactNode;
  description?: ReactNode;
  color: ToastColor;
  action?: ToastAction;
}

const MARK_CLASS: Record<ToastColor, string> = {
  success: "text-success",
  danger: "text-danger",
  warning: "text-warning",
};

/** Content surface, foreground text, thin neutral border; only the mark carries the colour. */
export function showToast({ title, description, color, action }: TitledToast): void {
  addToast({
    title,
    description,
    color,
    timeout: action ? ACTION_TOAST_TIMEOUT_MS : TOAST_TIMEOUT_MS,
    endContent: action
      ? createElement(Button, { size: "sm", variant: "flat", onPress: action.onPress }, action.label)
      : undefined,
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
