/**
 * The reconciliation module's calls: the day's exchange rates, saving or
 * deleting the enterprise's own rate, and the rate export. The export goes
 * straight to the API base with its own headers (the bearer token and the
 * enterprise as "x-org-id"), not through the API client.
 */
import { getJson, postJson } from "../../core/api";
import { getApiBase, joinApiPath } from "../../core/api/apiBase";
import { listFrom } from "../../core/api/lists";
import { saveFile } from "../../core/api/saveFile";
import { apiSession } from "../../core/api/session";
import { rateRequest, type RateDecision, type RateRow } from "./rules";

/** A failed direct request: the server's message when it sent one, else the page's own text. */
export class DirectRequestError extends Error {
  constructor(
    message: string,
    readonly status: number,
  ) {
    super(message);
    this.name = "DirectRequestError";
  }
}

/** The headers of the direct requests: the bearer token and the enterprise, when there are. */
function directHeaders(accept: string): Headers {
  const headers = new Headers({ Accept: accept });
  const token = apiSession().getAccessToken();
  if (token) headers.set("Authorization", `Bearer ${token}`);
  const org = apiSession().getSelectedOrgId();
  if (org) headers.set("x-org-id", org);
  return headers;
}

/** The `message` of a JSON answer body, else none. */
async function jsonMessage(res: Response): Promise<string | undefined> {
  try {
    const body = JSON.parse(await res.text()) as unknown;
    const message = body && typeof body === "object" ? (body as { message?: unknown }).message : undefined;
    return typeof message === "string" && message !== "" ? message : undefined;
  } catch {
    return undefined;
  }
}

export const exchangeRateApi = {
  async rates(byday: string): Promise<RateRow[]> {
    return listFrom<RateRow>(await getJson("finance/erp/exchangeRate/getMyCurrencyRate", { byday }), ["data"]);
  },
  save(row: RateRow, decision: RateDecision, byday: string): Promise<unknown> {
    return postJson("finance/erp/exchangeRate/saveMyCurrencyRate", rateRequest(row, decision, byday));
  },
  /**
   * Saves the day's rates as `fileName`. A reply that is not a success (or a
   * success that carries JSON instead of a workbook) fails with the server's
   * message, else `httpFailed(status)`.
   */
  async exportDay(byday: string, fileName: string, httpFailed: (status: number) => string): Promise<void> {
    const url = `${joinApiPath(getApiBase(), "finance/erp/exchangeRate/downFinRate")}?${new URLSearchParams({ byday })}`;
    const res = await fetch(url, {
      method: "GET",
      credentials: "include",
      headers: directHeaders("application/octet-stream, application/json"),
    });
    const json = (res.headers.get("content-type") ?? "").toLowerCase().includes("application/json");
    if (!res.ok || json) throw new DirectRequestError((await jsonMessage(res)) || httpFailed(res.status), res.status);
    await saveFile(await res.blob(), fileName);
  },
};
