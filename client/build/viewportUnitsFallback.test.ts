import postcss from "postcss";
import { describe, expect, it } from "vitest";
import { viewportUnitsFallback } from "./viewportUnitsFallback";

async function run(css: string): Promise<string> {
  const result = await postcss([viewportUnitsFallback()]).process(css, { from: undefined });
  return result.css;
}

describe("viewportUnitsFallback", () => {
  it.each([
    [".a{height:100dvh}", ".a{height:100vh;height:100dvh}"],
    [".a{min-height:50svh}", ".a{min-height:50vh;min-height:50svh}"],
    [".a{max-height:calc(100lvh - 2rem)}", ".a{max-height:calc(100vh - 2rem);max-height:calc(100lvh - 2rem)}"],
    [".a{height:calc(100dvh - 8svh)}", ".a{height:calc(100vh - 8vh);height:calc(100dvh - 8svh)}"],
    [".a{height:.5dvh}", ".a{height:.5vh;height:.5dvh}"],
  ])("puts a vh copy before %s", async (input, expected) => {
    expect(await run(input)).toBe(expected);
  });

  it("leaves declarations without the new units, custom properties and names containing them alone", async () => {
    const css = ".a{height:100vh;--full:100dvh;animation-name:dvh;width:var(--dvh)}";
    expect(await run(css)).toBe(css);
  });

  it("does not add a second copy when the file already has one", async () => {
    const css = ".a{height:100vh;height:100dvh}";
    expect(await run(css)).toBe(css);
  });

  it("handles rules inside media queries", async () => {
    expect(await run("@media (min-width:640px){.m{height:100dvh}}")).toBe(
      "@media (min-width:640px){.m{height:100vh;height:100dvh}}",
    );
  });
});
