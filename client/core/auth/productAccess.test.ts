// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { checkProductAccess } from "./productAccess";
import { PRODUCT_NOT_AUTHORISED } from "./productScope";
import { replies, seen, tokensFor, setUpSessionFixtures } from "./session.testkit";
import { storeTokens } from "./session";

setUpSessionFixtures();

describe("checkProductAccess", () => {
  it.each([
    [{ status: 200, body: { productId: "finance", authorized: true } }, undefined],
    [{ status: 403, body: { message: "x" } }, PRODUCT_NOT_AUTHORISED],
    [{ status: 500 }, "暂时无法验证应用授权，请重试。"],
    [{ status: 200, body: { productId: "other", authorized: true } }, "应用授权验证失败，请重试。"],
  ])("reply %j", async (reply, message) => {
    storeTokens(tokensFor("u1", "7", "r1"), undefined, false);
    replies["platform/products/finance/access"] = reply;
    const check = checkProductAccess();
    if (message) await expect(check).rejects.toThrow(message);
    else await expect(check).resolves.toBeUndefined();
    expect(seen[0].headers["x-enterprise-id"]).toBe("7");
  });
});
