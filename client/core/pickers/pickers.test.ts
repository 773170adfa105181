import { createServer, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { loadList, listOf } from "./listCache";
import { PICKER_KINDS, pickerItems, type PickerItem } from "./pickerKinds";

let server: Server;
let requests: string[] = [];
let failNext = 0;

beforeAll(async () => {
  server = createServer((req, res) => {
    requests.push(req.url ?? "");
    setTimeout(() => {
      if (failNext > 0) {
        failNext--;
        res.writeHead(503, { "Content-Type": "application/json" });
        res.end('{"message":"科目服务暂不可用"}');
        return;
      }
      res.writeHead(200, { "Content-Type": "application/json" });
      res.end('{"rows":[{"id":1,"name":"Main","code":"W1"}]}');
    }, 20);
  });
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  vi.stubEnv("VITE_FINANCE_API_ORIGIN", `http://127.0.0.1:${(server.address() as AddressInfo).port}`);
});

afterAll(async () => {
  vi.unstubAllEnvs();
  await new Promise((resolve) => server.close(resolve));
});

beforeEach(() => {
  requests = [];
  failNext = 0;
});

describe("picker list cache", () => {
  it("two pickers of one list opened one after the other send one request", async () => {
    const first = loadList("finance/accounting/subjects/list");
    const second = loadList("/finance/accounting/subjects/list");
    expect(await first).toEqual(await second);
    await loadList("finance/accounting/subjects/list");
    expect(requests).toEqual(["/api/v1/finance/accounting/subjects/list"]);
  });

  it("keeps one load per query", async () => {
    await loadList("finance/accounting/auxiliary-items/list", { typeId: "1" });
    await loadList("finance/accounting/auxiliary-items/list", { typeId: "2" });
    await loadList("finance/accounting/auxiliary-items/list", { typeId: "1" });
    expect(requests).toEqual([
      "/api/v1/finance/accounting/auxiliary-items/list?typeId=1",
      "/api/v1/finance/accounting/auxiliary-items/list?typeId=2",
    ]);
  });

  it("after a failed load the next opening loads again; after a success never", async () => {
    failNext = 1;
    await expect(loadList("finance/accounting/periods/list")).rejects.toThrow("科目服务暂不可用");
    expect(await loadList("finance/accounting/periods/list")).toHaveLength(1);
    await loadList("finance/accounting/periods/list");
    expect(requests).toHaveLength(2);
  });

  it.each([
    [[{ id: 1 }], [{ id: 1 }]],
    [{ data: [{ id: 2 }], rows: "x" }, [{ id: 2 }]],
    [{ list: [], items: [{ id: 3 }] }, []],
    [{ total: 0 }, []],
    [null, []],
  ])("reads %j as a list", (reply, list) => {
    expect(listOf(reply)).toEqual(list);
  });
});

describe("picker kinds", () => {
  const t = (k: string) => ({ "period.statusClosed": "已结账", "period.statusOpen": "未结账" })[k] ?? k;
  const item = (fields: Record<string, unknown>): PickerItem => ({ id: "1", ...fields });

  it("indents subjects by level with ideographic spaces", () => {
    const s = PICKER_KINDS.subject;
    expect(s.label(item({ level: 3, subjectCode: "100201", name: "Bank" }))).toBe("\u3000\u3000100201 Bank");
    expect(s.label(item({ name: "Cash" }))).toBe("Cash");
    expect(s.label(item({ level: 0, subjectCode: "1001", name: "Cash" }))).toBe("1001 Cash");
  });

  it.each([
    ["account", { accountNo: "6222", bankName: "ICBC" }, "6222 · ICBC"],
    ["account", { bankName: "ICBC" }, "ICBC"],
    ["account", {}, undefined],
    ["period", { status: "closed" }, "已结账"],
    ["period", { status: "open" }, "未结账"],
    ["period", {}, undefined],
    ["warehouse", { code: "W1" }, "W1"],
  ] as const)("%s %j is described as %s", (kind, fields, description) => {
    expect(PICKER_KINDS[kind].description(item(fields), t)).toBe(description);
  });

  it("asks warehouses of type self unless told otherwise, and items of a type only when given", () => {
    expect(PICKER_KINDS.warehouse.query({})).toEqual({ warehouseType: "self" });
    expect(PICKER_KINDS.warehouse.query({ warehouseType: "fba" })).toEqual({ warehouseType: "fba" });
    expect(PICKER_KINDS.auxiliaryItem.query({})).toBeUndefined();
  });

  it("gives every item a text id and drops entries without one", () => {
    expect(pickerItems([{ id: 7, name: "a" }, { name: "b" }, null])).toEqual([{ id: "7", name: "a" }]);
  });
});
