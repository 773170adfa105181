/**
 * Notifications as the server sends them, their categories, ages, and the
 * list rules of the bell (one row per id, newest first, at most 50) and of
 * the pop-up cards (one per id per run, remembering the last 500 ids).
 */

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
  { key: "system", label: "系统", color: "#475569", background: "#F1F5F9" },
  { key: "security", label: "安全", color: "#b91c1c", background: "#FEF2F2" },
  { key: "ai", label: "AI", color: "#0e7490", background: "#ECFEFF" },
  { key: "finance", label: "财务", color: "#7c3aed", background: "#F5F3FF" },
  { key: "ops", label: "运营", color: "#c2410c", background: "#FFF7ED" },
  { key: "ads", label: "广告", color: "#be185d", background: "#FDF2F8" },
  { key: "supply", label: "供应链", color: "#15803d", background: "#F0FDF4" },
  { key: "inventory", label: "库存", color: "#0f766e", background: "#F0FDFA" },
  { key: "purchase", label: "采购", color: "#4d7c0f", background: "#F7FEE7" },
  { key: "logistics", label: "物流", color: "#1d4ed8", background: "#EFF6FF" },
  { key: "orders", label: "订单", color: "#a16207", background: "#FEFCE8" },
  { key: "listing", label: "刊登", color: "#6d28d9", background: "#F5F3FF" },
  { key: "product", label: "商品", color: "#9333ea", background: "#FAF5FF" },
  { key: "customer", label: "客服", color: "#db2777", background: "#FDF2F8" },
  { key: "review", label: "评价", color: "#ca8a04", background: "#FEFCE8" },
  { key: "hr", label: "人事", color: "#0369a1", background: "#F0F9FF" },
  { key: "approval", label: "审批", color: "#7c2d12", background: "#FFF7ED" },
  { key: "report", label: "报表", color: "#334155", background: "#F8FAFC" },
  { key: "launcher", label: "启动器", color: "#4338ca", background: "#EEF2FF" },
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

export const SEVERITY_DOT: Record<string, string> = { critical: "#ef4444", warning: "#f59e0b" };
export const CARD_BORDER: Record<string, string> = { critical: "#dc2626", warning: "#ea580c" };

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
