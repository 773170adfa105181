/** The product this client signs in for; every auth call names it. */
export const PRODUCT_ID = "finance";

let currentProductId = PRODUCT_ID;

/** Set once at start; the scope and access checks test this id. */
export function setProductId(id: string): void {
  currentProductId = id;
}

export function productId(): string {
  return currentProductId;
}

export const PRODUCT_NOT_AUTHORISED = "当前账号未获授权使用此应用，请联系管理员单独授权。";

/**
 * The scope rule: the granted scopes must hold "platform:admin" or
 * "launcher:<product>:read". An empty product id or "launcher" needs nothing.
 */
export function requireProductScope(
  scopes: readonly string[] | undefined | null,
  product: string = currentProductId,
): void {
  if (!product || product === "launcher") return;
  const granted = Array.isArray(scopes) ? scopes : [];
  if (granted.includes("platform:admin") || granted.includes(`launcher:${product}:read`)) return;
  throw new Error(PRODUCT_NOT_AUTHORISED);
}
