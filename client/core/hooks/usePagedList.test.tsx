// @vitest-environment jsdom
import { act } from "react";
import { createRoot } from "react-dom/client";
import { describe, expect, it } from "vitest";
import type { Page } from "../api/lists";
import { usePagedList, type PageFilter } from "./usePagedList";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

interface Filter extends PageFilter {
  name: string;
}

const START: Filter = { pageNum: 1, pageSize: 10, name: "" };

/** Pages answered by hand, in any order. */
function pending() {
  const calls: { filter: Filter; answer: (p: Page<string>) => void; fail: (e: unknown) => void }[] = [];
  const fetchPage = (filter: Filter) =>
    new Promise<Page<string>>((answer, fail) => calls.push({ filter, answer, fail }));
  return { calls, fetchPage };
}

async function mount(fetchPage: (f: Filter) => Promise<Page<string>>) {
  let list!: ReturnType<typeof usePagedList<Filter, string>>;
  function Probe() {
    list = usePagedList({ start: START, fetchPage, failText: "加载失败" });
    return null;
  }
  const root = createRoot(document.createElement("div"));
  await act(async () => root.render(<Probe />));
  return () => list;
}

describe("usePagedList", () => {
  it("loads the start filter, searches the edited filter from page 1, and drops an answer overtaken by a later one", async () => {
    const { calls, fetchPage } = pending();
    const list = await mount(fetchPage);
    expect(calls.map((c) => c.filter)).toEqual([START]);
    await act(async () => calls[0].answer({ rows: ["a"], total: 21 }));
    expect(list().rows).toEqual(["a"]);

    await act(async () => void list().goto(3));
    await act(async () => list().setFilter({ ...list().filter, name: "x" }));
    await act(async () => void list().search());
    expect(calls[1].filter).toEqual({ ...START, pageNum: 3 });
    expect(calls[2].filter).toEqual({ ...START, name: "x", pageNum: 1 });

    await act(async () => calls[2].answer({ rows: ["x1"], total: 1 }));
    await act(async () => calls[1].answer({ rows: ["old"], total: 21 }));
    expect(list().rows).toEqual(["x1"]);
    expect(list().total).toBe(1);
    expect(list().loading).toBe(false);

    await act(async () => void list().reset());
    expect(list().filter).toEqual(START);
    await act(async () => calls[3].fail(new Error("down")));
    expect(list().rows).toEqual([]);
    expect(list().total).toBe(0);
  });
});
