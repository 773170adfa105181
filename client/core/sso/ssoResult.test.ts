import { describe, expect, it } from "vitest";
import { readSsoQuery, ssoView } from "./ssoResult";

describe("single sign-on result view", () => {
  it.each([
    ["ok=1&reason=linked&returnTo=%2Fsettings", { kind: "linked", text: "飞书绑定成功", returnTo: "/settings" }],
    ["ok=1&reason=left", { kind: "error", text: "员工已离职,无权登录", email: "" }],
    [
      "ok=0&reason=no_email&email=a%40b.c",
      { kind: "error", text: "飞书/钉钉/企微 未返回邮箱,无法定位员工", email: "a@b.c" },
    ],
    ["ok=0&reason=toString", { kind: "error", text: "SSO 登录失败", email: "" }],
    ["ok=0&ticket=t1", { kind: "error", text: "SSO 登录失败", email: "" }],
    ["ok=1&ticket=t1&email=x%40y", { kind: "exchange", ticket: "t1", email: "x@y", returnTo: "/" }],
  ])("%s", (query, view) => {
    expect(ssoView(readSsoQuery(query))).toEqual(view);
  });
});
