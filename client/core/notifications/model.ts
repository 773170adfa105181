/**
 * Notifications as the server sends them, their categories, ages, and the
 * list rules of the bell (one row per id, newest first, at most 50) and of
 * the pop-up cards (one per id per run, remembering the last 500 ids).
 */
import { CATEGORY_COLORS } from "../theme/fixedColors";

export interface Notification {
  id: string;
  title: string;
  body: string;
  createdAt: string;
  isRead: boolean;
  severity?: string;
  category?: string;
  type?: string;
  data?: Record<string, unknown>;
}

export interface Category {
  key: string;
  label: string;
  color: string;
  background: string;
}

/** The product family's notification categories; this application's own is `finance`. */
export const CATEGORIES: readonly Category[] = [
  { key: "system", label: "系统", ...CATEGORY_COLORS.system },
  { key: "security", label: "安全", ...CATEGORY_COLORS.security },
  { key: "ai", label: "AI", ...CATEGORY_COLORS.ai },
  { key: "finance", label: "财务", ...CATEGORY_COLORS.finance },
  { key: "ops", label: "运营", ...CATEGORY_COLORS.ops },
  { key: "ads", label: "广告", ...CATEGORY_COLORS.ads },
  { key: "supply", label: "供应链", ...CATEGORY_COLORS.supply },
  { key: "inventory", label: "库存", ...CATEGORY_COLORS.inventory },
  { key: "purchase", label: "采购", ...CATEGORY_COLORS.purchase },
  { key: "logistics", label: "物流", ...CATEGORY_COLORS.logistics },
  { key: "orders", label: "订单", ...CATEGORY_COLORS.orders },
  { key: "listing", label: "刊登", ...CATEGORY_COLORS.listing },
  { key: "product", label: "商品", ...CATEGORY_COLORS.product },
  { key: "customer", label: "客服", ...CATEGORY_COLORS.customer },
  { key: "review", label: "评价", ...CATEGORY_COLORS.review },
  { key: "hr", label: "人事", ...CATEGORY_COLORS.hr },
  { key: "approval", label: "审批", ...CATEGORY_COLORS.approval },
  { key: "report", label: "报表", ...CATEGORY_COLORS.report },
  { key: "launcher", label: "启动器", ...CATEGORY_COLORS.launcher },
];

function byKey(key: string | undefined): Category | undefined {
  return key ? CATEGORIES.find((c) => c.key === key) : undefined;
}

/** The category equal to `category`, else to `type`, else to `type` before its first "."; else none. */
export function categoryOf(n: Pick<Notification, "category" | "type">): Category | undefined {
  return byKey(n.category) ?? byKey(n.type) ?? byKey(n.type?.split(".")[0]);
}

export function isAlert(n: Pick<Notification, "severity">): boolean {
  return n.severity === "critical" || n.severity === "warning";
}

/** "刚刚", "N 分钟前", "N 小时前", "N 天前"; nothing for an empty or unreadable time. */
export function ageText(createdAt: string | undefined, now: number = Date.now()): string {
  if (!createdAt) return "";
  const at = Date.parse(createdAt);
  if (Number.isNaN(at)) return "";
  const minutes = Math.floor((now - at) / 60_000);
  if (minutes < 1) return "刚刚";
  if (minutes < 60) return `${minutes} 分钟前`;
  const hours = Math.floor(minutes / 60);
  if (hours < 24) return `${hours} 小时前`;
  return `${Math.floor(hours / 24)} 天前`;
}

/** The unread badge: none at 0, "99+" above 99. */
export function badgeText(count: number): string | undefined {
  if (count <= 0) return undefined;
  return count > 99 ? "99+" : String(count);
}

/** Puts a notification first, dropping any other with its id, keeping at most `max`. */
export function putFirst(list: readonly Notification[], n: Notification, max = 50): Notification[] {
  return [n, ...list.filter((x) => x.id !== n.id)].slice(0, max);
}

/** The ids seen in this run; the oldest are forgotten beyond `limit`. */
export class SeenIds {
  private ids = new Set<string>();
  constructor(private readonly limit = 500) {}

  /** True the first time an id is seen. */
  firstSight(id: string): boolean {
    if (this.ids.has(id)) return false;
    this.ids.add(id);
    if (this.ids.size > this.limit) {
      const oldest = this.ids.values().next().value;
      if (oldest !== undefined) this.ids.delete(oldest);
    }
    return true;
  }
}

export { CARD_BORDER, SEVERITY_DOT } from "../theme/fixedColors";

/** A stream message: a notification, or the unread count; none for anything unreadable. */
export type StreamMessage = { kind: "notification"; payload: Notification } | { kind: "unread"; count: number };

export function readStreamMessage(text: string): StreamMessage | undefined {
  try {
    const msg = JSON.parse(text) as { kind?: unknown; payload?: unknown };
    if (msg?.kind === "notification" && msg.payload && typeof msg.payload === "object") {
      const p = msg.payload as Notification;
      if (p.id === undefined || p.id === null) return undefined;
      return { kind: "notification", payload: { ...p, id: String(p.id) } };
    }
    if (msg?.kind === "unread" && msg.payload && typeof msg.payload === "object") {
      const count = Number((msg.payload as { count?: unknown }).count);
      return Number.isFinite(count) ? { kind: "unread", count } : undefined;
    }
  } catch {
    // skipped
  }
  return undefined;
}
