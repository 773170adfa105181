/** The error of every failed Finance API call; `message` is ready to show. */
export class FinanceApiError extends Error {
  override readonly name = "FinanceApiError";
  readonly status: number;
  readonly body: unknown;

  constructor(message: string, status: number, body?: unknown) {
    super(message);
    this.status = status;
    this.body = body;
  }
}

/** The text to show for any caught failure. */
export function errorMessage(err: unknown): string {
  if (err instanceof Error) return err.message;
  return String(err);
}

/** Parsed failure body and the message it gives; see `failureFromText`. */
export interface FailureInfo {
  message: string;
  body: unknown;
}

/**
 * Message of a non-2xx reply: an array `message` joined by "；", else a
 * non-empty string `message`, else a non-empty string `error`; a non-JSON
 * body is the message itself; else "请求失败（HTTP <status>）".
 */
export function failureFromText(text: string, status: number): FailureInfo {
  let body: unknown = undefined;
  if (text !== "") {
    try {
      body = JSON.parse(text);
    } catch {
      body = text;
    }
  }
  let message = "";
  if (body !== null && typeof body === "object" && !Array.isArray(body)) {
    const { message: m, error: e } = body as { message?: unknown; error?: unknown };
    if (Array.isArray(m)) message = m.map((item) => String(item)).join("；");
    else if (typeof m === "string" && m !== "") message = m;
    else if (typeof e === "string" && e !== "") message = e;
  } else if (typeof body === "string" && body !== "") {
    message = body;
  }
  if (message === "") message = `请求失败（HTTP ${status}）`;
  return { message, body };
}
