import { describe, expect, it } from "vitest";
import { MAX_AVATAR_BYTES, PRESET_SETS, acceptsAvatarFile } from "./avatarRules";

describe("avatar upload", () => {
  it.each([
    [{ type: "image/png", size: MAX_AVATAR_BYTES, name: "a.png" }, true],
    [{ type: "image/jpeg", size: 1000, name: "a.jpg" }, true],
    [{ type: "image/png", size: 3_000_000, name: "a.png" }, false],
    [{ type: "image/gif", size: 1000, name: "a.gif" }, false],
  ])("%j → %s", (file, ok) => {
    expect(acceptsAvatarFile(file)).toBe(ok);
  });

  it("offers two preset sets of 30", () => {
    expect(PRESET_SETS.map((s) => [s.label, s.urls.length])).toEqual([
      ["人物", 30],
      ["抽象", 30],
    ]);
  });
});
