import { createServer, type IncomingMessage, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { FinanceApiError, errorMessage } from "./errors";
import { apiRequest, buildApiUrl, deleteJson, getJson, postForDownload, postJson, putJson } from "./financeApi";
import { setFileSaver } from "./saveFile";
import { setApiSessionProvider } from "./session";

interface Seen {
  method: string;
  url: string;
  headers: IncomingMessage["headers"];
  body: string;
}

/** Canned replies by path; the server records what it was sent. */
const replies: Record<string, { status: number; type?: string; body?: string | Buffer; location?: string }> = {
  "/api/v1/ok": { status: 200, type: "application/json", body: '{"records":[1],"total":1}' },
  "/api/v1/empty": { status: 200, type: "application/json", body: "" },
  "/api/v1/no-content": { status: 204 },
  "/api/v1/bad-json": { status: 200, type: "application/json", body: "{oops" },
  "/api/v1/array-message": { status: 400, type: "application/json", body: '{"message":["a","b"],"statusCode":400}' },
  "/api/v1/error-field": { status: 400, type: "application/json", body: '{"message":"","error":"x"}' },
  "/api/v1/bare-502": { status: 502 },
  "/api/v1/plain-text": { status: 500, type: "text/plain", body: "database down" },
  "/api/v1/unauthorised": { status: 401, type: "application/json", body: '{"message":"jwt expired"}' },
  "/api/v1/forbidden": { status: 403, type: "application/json", body: '{"message":"scope"}' },
  "/api/v1/file": { status: 200, type: "application/octet-stream", body: Buffer.from([0x50, 0x4b, 3, 4]) },
  "/api/v1/export-refused": {
    status: 200,
    type: "application/json; charset=utf-8",
    body: '{"message":"没有可导出的数据"}',
  },
  "/api/v1/export-refused-bare": { status: 200, type: "application/json", body: "[]" },
  "/api/v1/moved": { status: 302, location: "/api/v1/ok" },
};

let server: Server;
let seen: Seen[] = [];

beforeAll(async () => {
  server = createServer((req, res) => {
    let body = "";
    req.setEncoding("utf8");
    req.on("data", (c: string) => (body += c));
    req.on("end", () => {
      seen.push({ method: req.method ?? "", url: req.url ?? "", headers: req.headers, body });
      const path = new URL(req.url ?? "/", "http://x").pathname;
      const reply = replies[path] ?? { status: 200, type: "application/json", body: '{"echo":true}' };
      const headers: Record<string, string> = {};
      if (reply.type) headers["Content-Type"] = reply.type;
      if (reply.location) headers.Location = reply.location;
      res.writeHead(reply.status, headers);
      res.end(reply.body ?? "");
    });
  });
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  vi.stubEnv("VITE_FINANCE_API_ORIGIN", `http://127.0.0.1:${(server.address() as AddressInfo).port}`);
});

afterAll(async () => {
  vi.unstubAllEnvs();
  await new Promise((resolve) => server.close(resolve));
});

afterEach(() => {
  seen = [];
  setApiSessionProvider(null);
  setFileSaver(null);
});

async function failureOf(p: Promise<unknown>): Promise<FinanceApiError> {
  const err = await p.then(
    () => undefined,
    (e: unknown) => e,
  );
  expect(err).toBeInstanceOf(FinanceApiError);
  return err as FinanceApiError;
}

describe("buildApiUrl", () => {
  const base = "http://h/api/v1";
  it.each<[string, Record<string, unknown> | undefined, string]>([
    ["finance/x", undefined, "http://h/api/v1/finance/x"],
    ["/finance/x", undefined, "http://h/api/v1/finance/x"],
    ["finance/x", { a: null, b: undefined }, "http://h/api/v1/finance/x"],
    [
      "finance/x",
      { z: 1, a: false, n: 0, e: "", s: "甲 b&c" },
      "http://h/api/v1/finance/x?z=1&a=false&n=0&e=&s=%E7%94%B2+b%26c",
    ],
  ])("%s with %j", (path, query, expected) => {
    expect(buildApiUrl(path, query as never, base)).toBe(expected);
  });
});

describe("JSON requests", () => {
  it("send the session's headers, credentials and a JSON body, and parse the reply", async () => {
    setApiSessionProvider({ getAccessToken: () => "tok.en.x", getSelectedOrgId: () => "42" });
    expect(await postJson("/ok", { page: 1, limit: 20 })).toEqual({ records: [1], total: 1 });
    const [req] = seen;
    expect(req.method).toBe("POST");
    expect(req.headers.authorization).toBe("Bearer tok.en.x");
    expect(req.headers["x-enterprise-id"]).toBe("42");
    expect(req.headers.accept).toBe("application/json");
    expect(req.headers["content-type"]).toBe("application/json");
    expect(JSON.parse(req.body)).toEqual({ page: 1, limit: 20 });
  });

  it("leave out the session headers when signed out, and send {} for an absent body", async () => {
    await putJson("echo");
    await getJson("echo", { page: 1, q: null });
    await deleteJson("echo", { id: 7 });
    expect(seen.map((r) => [r.method, r.url, r.body])).toEqual([
      ["PUT", "/api/v1/echo", "{}"],
      ["GET", "/api/v1/echo?page=1", ""],
      ["DELETE", "/api/v1/echo?id=7", ""],
    ]);
    for (const r of seen) expect(r.headers.authorization).toBeUndefined();
    expect(seen[1].headers["content-type"]).toBeUndefined();
  });

  it("give nothing for 204 and for an empty 200 body", async () => {
    expect(await getJson("no-content")).toBeUndefined();
    expect(await getJson("empty")).toBeUndefined();
  });

  it("fail with the parse error, not a FinanceApiError, when a 2xx body is not JSON", async () => {
    await expect(getJson("bad-json")).rejects.toBeInstanceOf(SyntaxError);
  });

  it.each([
    ["array-message", 400, "a；b", { message: ["a", "b"], statusCode: 400 }],
    ["error-field", 400, "x", { message: "", error: "x" }],
    ["bare-502", 502, "请求失败（HTTP 502）", undefined],
    ["plain-text", 500, "database down", "database down"],
  ])("turn the failure %s into its message", async (path, status, message, body) => {
    const err = await failureOf(getJson(path));
    expect(err.name).toBe("FinanceApiError");
    expect([err.status, err.message, errorMessage(err)]).toEqual([status, message, message]);
    expect(err.body).toEqual(body);
  });
});

describe("postForDownload", () => {
  it("saves the reply's bytes under the given name", async () => {
    const saved: Array<[string, number[]]> = [];
    setFileSaver(async (blob, name) => {
      saved.push([name, [...new Uint8Array(await blob.arrayBuffer())]]);
    });
    await postForDownload("file", { ids: [1] }, "journal_1700000000000.xlsx");
    expect(saved).toEqual([["journal_1700000000000.xlsx", [0x50, 0x4b, 3, 4]]]);
    expect(seen[0].body).toBe('{"ids":[1]}');
  });

  it("treats a 2xx JSON reply as a refusal and saves nothing", async () => {
    const saved: string[] = [];
    setFileSaver((_blob, name) => void saved.push(name));
    const err = await failureOf(postForDownload("export-refused", {}, "a.xlsx"));
    expect([err.message, err.status, err.body]).toEqual(["没有可导出的数据", 200, { message: "没有可导出的数据" }]);
    expect((await failureOf(postForDownload("export-refused-bare", {}, "b.xlsx"))).message).toBe("导出失败");
    expect(saved).toEqual([]);
  });
});

describe("apiRequest", () => {
  it.each([
    ["unauthorised", 401, "登录已过期，请重新登录"],
    ["forbidden", 403, "当前账号没有此数据的操作权限"],
  ])("replaces the server's text for %s", async (path, status, message) => {
    const err = await failureOf(apiRequest(path));
    expect([err.status, err.message, err.body]).toEqual([status, message, undefined]);
  });

  it("gives a file's bytes with blob, and refuses a JSON reply in its place", async () => {
    const blob = await apiRequest("file", { blob: true });
    expect([...new Uint8Array(await blob.arrayBuffer())]).toEqual([0x50, 0x4b, 3, 4]);
    expect(seen[0].headers.accept).toBe("application/octet-stream");
    const err = await failureOf(apiRequest("export-refused", { blob: true }));
    expect([err.status, err.message, err.body]).toEqual([200, "下载未返回文件，请稍后重试", undefined]);
  });

  it("sends a multipart form unchanged and other bodies as JSON", async () => {
    const form = new FormData();
    form.append("file", new Blob(["a,b\n1,2"]), "x.csv");
    await apiRequest("echo", { method: "POST", body: form });
    await apiRequest("echo", { method: "POST", body: [1, 2], query: { dry: true } });
    expect(seen[0].headers["content-type"]).toMatch(/^multipart\/form-data; boundary=/);
    expect(seen[0].body).toContain("a,b\n1,2");
    expect([seen[1].url, seen[1].headers["content-type"], seen[1].body]).toEqual([
      "/api/v1/echo?dry=true",
      "application/json",
      "[1,2]",
    ]);
  });

  it("does not follow redirects", async () => {
    await expect(apiRequest("moved")).rejects.toThrow();
    expect(seen.map((r) => r.url)).toEqual(["/api/v1/moved"]);
  });

  it("fails with the underlying error when cancelled", async () => {
    const controller = new AbortController();
    controller.abort();
    await expect(apiRequest("ok", { signal: controller.signal })).rejects.toMatchObject({ name: "AbortError" });
  });
});
