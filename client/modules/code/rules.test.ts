import { describe, expect, it } from "vitest";
import { pagingInfo } from "../../core/ui/dataTablePaging";
import { ENTITIES, type EntityDef } from "./definitions";
import {
  exportPrefixOf,
  firstMissing,
  formBody,
  formFromRecord,
  generatedCodeOf,
  generationBody,
  generationProblem,
  historySlice,
  idsPath,
  isTrue,
  newForm,
  operationColor,
  optionKey,
  readList,
  requestCode,
  ruleSubtitle,
  ruleTitle,
  toGenParam,
  versionNo,
  type GenForm,
  type GenRule,
} from "./rules";

const def = (route: string): EntityDef => {
  const d = ENTITIES.find((e) => e.route === route);
  if (!d) throw new Error(route);
  return d;
};

describe("list answers", () => {
  const r = (n: number) => Array.from({ length: n }, (_, i) => ({ id: i + 1 }));
  it.each<[string, unknown, number, number]>([
    ["a bare array", r(3), 3, 3],
    ["rows with a total", { rows: r(2), total: 57 }, 2, 57],
    ["rows with a numeric text total", { rows: r(2), total: "12" }, 2, 12],
    ["rows without a total", { rows: r(4) }, 4, 4],
    ["rows with a total that is no number", { rows: r(4), total: "many" }, 4, 4],
    ["data holding rows and total", { data: { rows: r(10), total: 57 } }, 10, 57],
    ["data as an array: its length, whatever else the answer says", { data: r(5), total: 99 }, 5, 5],
    ["list before items and result", { list: r(1), items: r(2), result: r(3) }, 1, 1],
    ["result holding rows without a total", { result: { rows: r(6) } }, 6, 6],
    ["data that is neither: the next field", { data: { x: 1 }, items: r(2) }, 2, 2],
    ["an object without a list", { message: "ok" }, 0, 0],
    ["nothing", undefined, 0, 0],
    ["a text", "rows", 0, 0],
  ])("%s", (_case, answer, rows, total) => {
    const page = readList(answer);
    expect(page.rows).toHaveLength(rows);
    expect(page.total).toBe(total);
  });

  it("a total of 57 pages by ten into six pages", () => {
    expect(pagingInfo(1, 10, readList({ data: { rows: r(10), total: 57 } }).total).pages).toBe(6);
  });
});

describe("truth of required", () => {
  it.each<[unknown, boolean]>([
    [true, true],
    ["TRUE", true],
    ["True", true],
    ["1", true],
    [1, true],
    [-2, true],
    [false, false],
    ["0", false],
    [0, false],
    ["yes", false],
    ["", false],
    [null, false],
    [undefined, false],
  ])("%j is %s", (value, truth) => {
    expect(isTrue(value)).toBe(truth);
  });
});

describe("coded values", () => {
  it.each<[Parameters<typeof optionKey>[0], unknown, string | undefined]>([
    ["ruleType", "SUBJECT", "options.ruleType.SUBJECT"],
    ["status", 1, "options.status.1"],
    ["status", "2", undefined],
    ["relationType", "PARENT", undefined],
    ["resetFrequency", null, undefined],
  ])("%s %j → %s", (list, value, key) => {
    expect(optionKey(list, value)).toBe(key);
  });

  it.each([
    ["CREATE", "success"],
    ["UPDATE", "primary"],
    ["ENABLE", "success"],
    ["DISABLE", "warning"],
    ["DELETE", "danger"],
    ["ROLLBACK", "default"],
    [undefined, "default"],
  ])("operation %s is %s", (op, color) => {
    expect(operationColor(op)).toBe(color);
  });
});

describe("record dialog", () => {
  it("a new rule starts from the defaults, every other field empty", () => {
    const form = newForm(def("/code/rule"));
    expect(form).toMatchObject({ status: "1", resetFrequency: "NEVER", autoIncrement: "1", currentValue: "0" });
    expect(form.ruleCode).toBe("");
    expect(form.description).toBe("");
    expect(Object.keys(form)).toHaveLength(def("/code/rule").fields.length);
  });

  it("an edited record fills every field as text, flags as 1/0, missing ones empty", () => {
    const form = formFromRecord(def("/code/rule-param"), {
      id: 7,
      ruleCode: "R1",
      paramKey: "dept",
      paramValue: 0,
      required: true,
      paramOrder: 2,
      extra: "not a field",
    });
    expect(form).toEqual({
      ruleCode: "R1",
      paramKey: "dept",
      paramValue: "0",
      paramType: "",
      required: "1",
      paramOrder: "2",
      status: "",
      description: "",
    });
  });

  it.each<[string, Record<string, string>, string | undefined]>([
    ["all filled", { ruleCode: "A", ruleName: "B", ruleType: "SUBJECT", ruleStructure: "4-2" }, undefined],
    ["the first empty one in form order", { ruleCode: "A", ruleName: "", ruleType: "" }, "ruleName"],
    ["blank text counts as empty", { ruleCode: "  ", ruleName: "B" }, "ruleCode"],
    ["a missing one", { ruleCode: "A", ruleName: "B", ruleType: "VOUCHER" }, "ruleStructure"],
  ])("required check: %s", (_case, form, key) => {
    expect(firstMissing(def("/code/rule"), form)?.key).toBe(key);
  });

  it("sends empty texts as null, numbers as numbers, and the id when editing", () => {
    const rule = def("/code/rule");
    const form = {
      ...newForm(rule),
      ruleCode: "R1",
      ruleName: "N",
      ruleType: "SUBJECT",
      ruleStructure: "4-2-2",
      minLength: "4",
    };
    const created = formBody(rule, form);
    expect(created.prefix).toBeNull();
    expect(created.description).toBeNull();
    expect(created.currentValue).toBe(0);
    expect(created.minLength).toBe(4);
    expect(created.status).toBe("1");
    expect("id" in created).toBe(false);
    expect(formBody(rule, { ...form, prefix: " " }, 12)).toMatchObject({ prefix: null, id: 12 });
  });

  it("a number field that does not read as one is sent as typed (the server refuses it)", () => {
    expect(formBody(def("/code/rule-version"), { version: "v2" }).version).toBe("v2");
  });
});

describe("paths, names and versions", () => {
  it.each<[unknown[], string]>([
    [[3], "3"],
    [[1, 2, 3], "1,2,3"],
    [["a/b", "c d"], "a%2Fb,c%20d"],
  ])("ids %j → %s", (ids, path) => {
    expect(idsPath(ids)).toBe(path);
  });

  it.each([
    [{ exportPrefix: "code_cache", basePath: "finance/code/cache" }, "code_cache"],
    [{ exportPrefix: "", basePath: "finance/code/cache/" }, "cache"],
    [{ exportPrefix: "", basePath: "" }, "export"],
  ])("export prefix of %j is %s", (d, prefix) => {
    expect(exportPrefixOf(d)).toBe(prefix);
  });

  it.each([
    [{ id: 4, version: 3 }, "3"],
    [{ id: 4, version: "" }, "4"],
    [{ id: 4 }, "4"],
  ])("version of %j is %s", (row, v) => {
    expect(versionNo(row)).toBe(v);
  });
});

describe("code generation", () => {
  const rule: GenRule = { id: "9", ruleCode: "VCH", ruleName: "Voucher no.", businessType: "VOUCHER" };
  const params = [
    toGenParam({ id: 1, paramKey: "dept", paramValue: "001", paramType: "STRING", required: "true" }),
    toGenParam({ id: 2, paramKey: "year", paramValue: 2026, paramType: "NUMBER", required: 0 }),
    toGenParam({ id: 3, paramKey: "", paramValue: "x", required: 1 }),
  ];
  const form = (over: Partial<GenForm> = {}): GenForm => ({
    rule,
    businessType: "VOUCHER",
    businessName: "March vouchers",
    parentCode: "",
    params,
    values: { dept: "001", year: "2026" },
    ...over,
  });

  it.each<[string, Partial<GenForm>, string | undefined, Record<string, string>?]>([
    ["all set", {}, undefined],
    ["no rule", { rule: undefined, businessType: "" }, "generate.validate.ruleRequired"],
    ["a blank business type", { businessType: "  " }, "generate.validate.businessTypeRequired"],
    ["a blank business name", { businessName: "" }, "generate.validate.businessNameRequired"],
    [
      "a cleared required parameter",
      { values: { dept: " ", year: "" } },
      "generate.validate.paramRequired",
      { name: "dept" },
    ],
    ["an empty optional parameter", { values: { dept: "001", year: "" } }, undefined],
  ])("check: %s", (_case, over, key, values) => {
    const problem = generationProblem(form(over));
    expect(problem?.key).toBe(key);
    if (values) expect(problem?.values).toEqual(values);
  });

  it("sends trimmed values, a null parent code and the parameters twice", () => {
    const body = generationBody(rule, form({ businessType: " VOUCHER ", businessName: " N ", parentCode: "  " }));
    expect(body).toEqual({
      ruleCode: "VCH",
      ruleId: "9",
      businessType: "VOUCHER",
      businessName: "N",
      parentCode: null,
      params: { dept: "001", year: "2026" },
      customParams: '{"dept":"001","year":"2026"}',
    });
    expect(generationBody(rule, form({ parentCode: " P-01 " })).parentCode).toBe("P-01");
  });

  it("a rule without a code is asked for by its id", () => {
    const bare = { ...rule, ruleCode: "" };
    expect(requestCode(bare)).toBe("9");
    expect(generationBody(bare, form()).ruleCode).toBe("9");
  });

  it.each<[GenRule, string, string]>([
    [rule, "Voucher no.", "VCH · VOUCHER"],
    [{ id: "2", ruleCode: "SUB", ruleName: "", businessType: "" }, "SUB", "SUB"],
    [{ id: "3", ruleCode: "", ruleName: "", businessType: "" }, "3", ""],
  ])("option of %j", (r, title, subtitle) => {
    expect(ruleTitle(r)).toBe(title);
    expect(ruleSubtitle(r)).toBe(subtitle);
  });

  it("parameters read their truth and default as text", () => {
    expect(params.map((p) => [p.key, p.defaultValue, p.required])).toEqual([
      ["dept", "001", true],
      ["year", "2026", false],
      ["", "x", true],
    ]);
  });

  it.each<[unknown, { code?: string; message?: string }]>([
    [{ generatedCode: "V-001", code: "other" }, { code: "V-001" }],
    [{ code: "V-002" }, { code: "V-002" }],
    [{ generatedCode: "", code: "V-003" }, { code: "V-003" }],
    [{ message: "rule disabled" }, { message: "rule disabled" }],
    [{}, {}],
    [undefined, {}],
  ])("answer %j", (answer, read) => {
    expect(generatedCodeOf(answer)).toEqual(read);
  });

  it("23 history rows page as 10, 10 and 3", () => {
    const rows = Array.from({ length: 23 }, (_, i) => i);
    expect([1, 2, 3].map((p) => historySlice(rows, p).length)).toEqual([10, 10, 3]);
    expect(historySlice(rows, 3)[0]).toBe(20);
  });
});
