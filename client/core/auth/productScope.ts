/** The product id this client signs in for; every auth call names it. */
export const PRODUCT_ID = "finance";

export const PRODUCT_NOT_AUTHORISED = "当前账号未获授权使用此应用，请联系管理员单独授权。";

/**
 * The scope rule: the granted scopes must hold "platform:admin" or
 * "launcher:<product>:read". An empty product id or "launcher" needs nothing.
 */
export function requireProductScope(
  scopes: readonly string[] | undefined | null,
  productId: string = PRODUCT_ID,
): void {
  if (!productId || productId === "launcher") return;
  const granted = Array.isArray(scopes) ? scopes : [];
  if (granted.includes("platform:admin") || granted.includes(`launcher:${productId}:read`)) return;
  throw new Error(PRODUCT_NOT_AUTHORISED);
}
