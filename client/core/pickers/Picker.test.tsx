// @vitest-environment jsdom
import { createServer, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterAll, beforeAll, describe, expect, it, vi } from "vitest";
import { Picker } from "./Picker";

let server: Server;
const requests: string[] = [];
let accountFailures = 1;

async function render(node: React.ReactNode): Promise<{ container: HTMLElement; root: Root }> {
  const container = document.createElement("div");
  document.body.appendChild(container);
  const root = createRoot(container);
  await act(async () => root.render(node));
  return { container, root };
}

async function open(input: HTMLInputElement): Promise<void> {
  await act(async () => {
    input.focus();
    input.dispatchEvent(new KeyboardEvent("keydown", { key: "ArrowDown", bubbles: true }));
  });
}

async function close(input: HTMLInputElement): Promise<void> {
  await act(async () => {
    input.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }));
    input.blur();
  });
}

beforeAll(async () => {
  server = createServer((req, res) => {
    requests.push(req.url ?? "");
    if (req.url?.includes("account") && accountFailures-- > 0) {
      res.writeHead(404, { "Content-Type": "application/json" });
      res.end('{"message":"接口不存在"}');
      return;
    }
    res.writeHead(200, { "Content-Type": "application/json", "Access-Control-Allow-Origin": "*" });
    res.end(
      JSON.stringify([
        { id: 11, name: "深圳自营仓", code: "SZ01" },
        { id: 12, name: "东莞仓", code: "DG02" },
      ]),
    );
  });
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  vi.stubEnv("VITE_FINANCE_API_ORIGIN", `http://127.0.0.1:${(server.address() as AddressInfo).port}`);
  (globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
  // jsdom lacks CSS.escape, which the list box uses to find its items
  globalThis.CSS ??= { escape: (s: string) => s.replace(/[^\w-]/g, (c) => `\\${c}`) } as typeof CSS;
});

afterAll(async () => {
  vi.unstubAllEnvs();
  await new Promise((resolve) => server.close(resolve));
});

// Generous limits: the widget kit renders slowly in a simulated document on a busy machine.
const WAIT = { timeout: 10_000 };

describe("Picker", { timeout: 30_000 }, () => {
  it("loads its list once when first opened, shares it, and reports the chosen item", async () => {
    const chosen: Array<[string | undefined, unknown]> = [];
    const { container, root } = await render(
      <>
        <Picker kind="warehouse" label="仓库 A" onChange={(id, item) => chosen.push([id, item])} />
        <Picker kind="warehouse" label="仓库 B" />
      </>,
    );
    expect(requests).toEqual([]);
    const inputs = container.querySelectorAll("input");
    await open(inputs[0]);
    await vi.waitFor(() => expect(document.body.textContent).toContain("深圳自营仓"), WAIT);
    expect(document.body.textContent).toContain("SZ01");
    await act(async () => {
      inputs[0].dispatchEvent(new KeyboardEvent("keydown", { key: "ArrowDown", bubbles: true }));
      inputs[0].dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true }));
    });
    expect(chosen).toEqual([["12", { id: "12", name: "东莞仓", code: "DG02" }]]);
    await close(inputs[0]);
    await open(inputs[1]);
    await vi.waitFor(() => expect(document.body.textContent).toContain("东莞仓"), WAIT);
    expect(requests).toEqual(["/api/v1/supply/warehouse/getlist?warehouseType=self"]);
    act(() => root.unmount());
  });

  it("shows a failed load's message under itself and loads again on the next opening", async () => {
    const { container, root } = await render(<Picker kind="account" />);
    const input = container.querySelector("input")!;
    await open(input);
    await vi.waitFor(() => expect(container.textContent).toContain("接口不存在"), WAIT);
    await close(input);
    await open(input);
    await vi.waitFor(() => expect(document.body.textContent).toContain("深圳自营仓"), WAIT);
    expect(container.textContent).not.toContain("接口不存在");
    expect(requests.filter((r) => r.includes("account"))).toHaveLength(2);
    act(() => root.unmount());
  });

  it("shows the label of a preset value without being opened", async () => {
    const { container, root } = await render(<Picker kind="auxiliaryType" value="11" />);
    const input = container.querySelector("input")!;
    await vi.waitFor(() => expect(input.value).toBe("深圳自营仓"), WAIT);
    expect(requests.filter((r) => r.includes("auxiliary-types"))).toHaveLength(1);
    act(() => root.unmount());
  });
});
