/** What the accounting pages say when a call fails, and a confirmed action that says how it went. */
import { errorMessage, FinanceApiError } from "../../core/api";
import { toast } from "../../core/toast/toast";

/** The server's message of a failed call, else `fallback`. */
export const messageOr = (err: unknown, fallback: string): string =>
  err instanceof FinanceApiError ? err.message : fallback;

/** The server's message of a failed call, else the error's own, else `fallback`. */
export function failureText(err: unknown, fallback: string): string {
  return err instanceof FinanceApiError ? err.message : errorMessage(err) || fallback;
}

/**
 * Runs `work` once the user agrees to `question`, then says `success` and
 * awaits `after`; a failure of either is said through `describe`.
 */
export async function confirmAndRun(
  question: string,
  work: () => Promise<unknown>,
  texts: { success: string; failed: string },
  after: () => unknown,
  describe: (err: unknown, fallback: string) => string = messageOr,
): Promise<void> {
  if (!window.confirm(question)) return;
  try {
    await work();
    toast.success(texts.success);
    await after();
  } catch (err) {
    toast.error(describe(err, texts.failed));
  }
}
