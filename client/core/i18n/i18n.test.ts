import { readFileSync, readdirSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { createInstance, type Resource } from "i18next";
import { describe, expect, it } from "vitest";
import { i18nOptions } from "./i18n";
import { LANGUAGES, NAMESPACES, toggledLanguage } from "./languages";

const localesDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../locales");

function loadTables(): Resource {
  const resources: Resource = {};
  for (const lng of LANGUAGES) {
    resources[lng] = {};
    for (const ns of NAMESPACES) {
      resources[lng][ns] = JSON.parse(readFileSync(path.join(localesDir, lng, `${ns}.json`), "utf8"));
    }
  }
  return resources;
}

async function instance(lng: "zh-CN" | "en-US", resources: Resource = loadTables()) {
  const i18n = createInstance();
  await i18n.init({ ...i18nOptions(lng), resources, react: undefined });
  return i18n;
}

describe("text tables", () => {
  it("ship exactly the fourteen namespaces for both languages, each a JSON object", () => {
    for (const lng of LANGUAGES) {
      const files = readdirSync(path.join(localesDir, lng)).sort();
      expect(files).toEqual(NAMESPACES.map((ns) => `${ns}.json`).sort());
    }
    const tables = loadTables();
    for (const lng of LANGUAGES) {
      for (const ns of NAMESPACES) expect(typeof tables[lng][ns], `${lng}/${ns}`).toBe("object");
    }
  });
});

describe("lookup rules", () => {
  it("falls back from en-US to zh-CN, then to the caller's default, then to the key", async () => {
    const resources = loadTables();
    resources["zh-CN"].common = { ...(resources["zh-CN"].common as object), onlyInChinese: "仅中文" };
    const en = await instance("en-US", resources);
    expect(en.t("dataTable.noData")).toBe("No data");
    expect(en.t("onlyInChinese")).toBe("仅中文");
    expect(en.t("login.signIn", { ns: "auth", defaultValue: "登录" })).toBe("登录");
    expect(en.t("nowhere.key")).toBe("nowhere.key");
  });

  it("fills placeholders without HTML escaping", async () => {
    const zh = await instance("zh-CN");
    expect(zh.t("dataTable.rangeText", { start: 41, end: 45, total: 45 })).toBe("第 41-45 条 / 共 45 条");
    expect(zh.t("masterDetail.linesAriaLabel", { title: "<凭证>" })).toBe("<凭证>-明细");
    expect(zh.t("groups.funds", { ns: "nav" })).toBe("资金");
  });

  it("toggles zh-CN → en-US and anything else → zh-CN", () => {
    expect([toggledLanguage("zh-CN"), toggledLanguage("en-US"), toggledLanguage("fr")]).toEqual([
      "en-US",
      "zh-CN",
      "zh-CN",
    ]);
  });
});
