// @vitest-environment jsdom
import { act } from "react";
import { createRoot } from "react-dom/client";
import { describe, expect, it } from "vitest";
import { ListFilters, NO_LIST_FILTERS, useListFilters, type ListFilterState } from "./FilterBar";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const TEXTS = { pick: "项目", search: "搜索", searchPlaceholder: "关键字", from: "开始", to: "结束" };

async function mount(initial = NO_LIST_FILTERS, order?: ("pick" | "search" | "range")[]) {
  let state!: ListFilterState;
  const renders = { count: 0 };
  function Row() {
    state = useListFilters(initial);
    renders.count++;
    return (
      <ListFilters
        values={state.values}
        onChange={state.change}
        order={order}
        pickItems={[{ key: "1", label: "运费" }]}
        texts={TEXTS}
      />
    );
  }
  const container = document.createElement("div");
  const root = createRoot(container);
  await act(async () => root.render(<Row />));
  return { container, renders, get: () => state };
}

describe("list filters", () => {
  it("keeps the same values for a change that changes nothing, and resets to where it started", async () => {
    const start = { ...NO_LIST_FILTERS, from: "2026-12-01", to: "2026-12-13" };
    const row = await mount(start);
    const before = row.get().values;
    await act(async () => row.get().change({ from: "2026-12-01", search: "" }));
    expect(row.get().values).toBe(before);

    await act(async () => row.get().change({ search: "SKU-1", pick: "1" }));
    expect(row.get().values).toEqual({ pick: "1", search: "SKU-1", from: "2026-12-01", to: "2026-12-13" });

    await act(async () => row.get().reset());
    expect(row.get().values).toEqual(start);
  });

  it("shows its fields in the page's order", async () => {
    const names = new Set(Object.values(TEXTS));
    const fields = (c: HTMLElement) =>
      Array.from(c.querySelectorAll("[aria-label]"))
        .map((e) => e.getAttribute("aria-label") ?? "")
        .filter((n) => names.has(n));
    expect(fields((await mount()).container)).toEqual(["项目", "开始", "结束", "搜索"]);
    expect(fields((await mount(NO_LIST_FILTERS, ["pick", "search", "range"])).container)).toEqual([
      "项目",
      "搜索",
      "开始",
      "结束",
    ]);
  });
});
