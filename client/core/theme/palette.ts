/**
 * Product palette of the maker's product family. Every product theme has the
 * same shape; this client paints itself with the `finance` row.
 */
export interface ProductPalette {
  name: string;
  /** The product's signature colour (logo, identity bars). */
  identity: string;
  /** Buttons and highlights in light mode. */
  action: string;
  /** Buttons and highlights in dark mode. */
  bright: string;
  /** Light wash behind product surfaces. */
  tint: string;
}

export const productPalettes = {
  finance: { name: "Finance", identity: "#8A6B3F", action: "#725B37", bright: "#D7BE8E", tint: "#F4F0E8" },
  launcher: { name: "Launcher", identity: "#3F5F8A", action: "#34507A", bright: "#9DB8DE", tint: "#EDF1F7" },
  erp: { name: "ERP", identity: "#2F6F6A", action: "#275C58", bright: "#8CCBC4", tint: "#EAF4F3" },
  ads: { name: "Ads", identity: "#8A3F5E", action: "#73344E", bright: "#E0A3BC", tint: "#F7EDF1" },
  warehouse: { name: "Warehouse", identity: "#5B6B2F", action: "#4C5A27", bright: "#C2D08E", tint: "#F2F4EA" },
  listing: { name: "Listing", identity: "#6A4C93", action: "#583F7B", bright: "#C6B1E4", tint: "#F2EEF8" },
  service: { name: "Service", identity: "#2F6E8A", action: "#275C73", bright: "#93C8E0", tint: "#EAF3F7" },
  purchase: { name: "Purchase", identity: "#8A4F2F", action: "#734127", bright: "#E2AE8E", tint: "#F7EFEA" },
  analytics: { name: "Analytics", identity: "#3F4C8A", action: "#343F73", bright: "#A9B3E6", tint: "#EEF0F8" },
  hr: { name: "People", identity: "#7A6A2F", action: "#665827", bright: "#D9CB8E", tint: "#F6F3E8" },
} satisfies Record<string, ProductPalette>;

export type ProductKey = keyof typeof productPalettes;

export function isProductKey(key: string): key is ProductKey {
  return Object.prototype.hasOwnProperty.call(productPalettes, key);
}
