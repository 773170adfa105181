/**
 * How pages report the outcome of a call: one failure text, one error toast,
 * one runner for "do it, say it went well, then refresh", and the same behind a
 * blocking yes/no question for destructive actions.
 */
import { errorMessage, FinanceApiError } from "../api/errors";
import { toast } from "../toast/toast";

/**
 * The text of a failure: the server's message for a failed call; for any
 * other failure (no network, a bug) `fallback` when given, else the error's own
 * message.
 */
export function failureText(err: unknown, fallback?: string): string {
  if (err instanceof FinanceApiError) return err.message;
  return fallback || errorMessage(err);
}

/** An error toast with `failureText`. */
export function toastFailure(err: unknown, fallback?: string): void {
  toast.error(failureText(err, fallback));
}

/** The failure handler that toasts `failureText` with `fallback`, for `.catch` and hooks. */
export const failWith =
  (fallback?: string) =>
  (err: unknown): void =>
    toastFailure(err, fallback);

export interface ActionTexts {
  /** Shown in a success toast once the work is done; none shows nothing. */
  success?: string;
  /** The fallback of the error toast (see `failureText`). */
  failure?: string;
  /** Runs after success (a reload, closing a dialog); a failure of it is reported like the work's. */
  then?: () => unknown;
  /** Replaces the error toast. */
  onError?: (err: unknown) => void;
}

/** Runs `work`, then says `success` and runs `then`; a failure goes to `onError` or an error toast. True when all went well. */
export async function runAction(work: () => Promise<unknown>, texts: ActionTexts = {}): Promise<boolean> {
  try {
    await work();
    if (texts.success) toast.success(texts.success);
    await texts.then?.();
    return true;
  } catch (err) {
    if (texts.onError) texts.onError(err);
    else toastFailure(err, texts.failure);
    return false;
  }
}

/** Asks `question` with the blocking confirmation box; on yes runs the action as `runAction`. False when declined or failed. */
export async function confirmAndRun(
  question: string,
  work: () => Promise<unknown>,
  texts: ActionTexts = {},
): Promise<boolean> {
  if (!window.confirm(question)) return false;
  return runAction(work, texts);
}
