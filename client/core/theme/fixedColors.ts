/**
 * Fixed colours that pages show as they stand, whatever the product theme:
 * the product family's notification categories, severity marks, the forced
 * upgrade badge, the sign-in providers' brand accents and the funds charts.
 * Pages take them from here; no colour literal lives outside the theme.
 */

export interface CategoryColors {
  color: string;
  background: string;
}

/** Notification categories of the product family, by category key. */
export const CATEGORY_COLORS = {
  system: { color: "#475569", background: "#F1F5F9" },
  security: { color: "#b91c1c", background: "#FEF2F2" },
  ai: { color: "#0e7490", background: "#ECFEFF" },
  finance: { color: "#7c3aed", background: "#F5F3FF" },
  ops: { color: "#c2410c", background: "#FFF7ED" },
  ads: { color: "#be185d", background: "#FDF2F8" },
  supply: { color: "#15803d", background: "#F0FDF4" },
  inventory: { color: "#0f766e", background: "#F0FDFA" },
  purchase: { color: "#4d7c0f", background: "#F7FEE7" },
  logistics: { color: "#1d4ed8", background: "#EFF6FF" },
  orders: { color: "#a16207", background: "#FEFCE8" },
  listing: { color: "#6d28d9", background: "#F5F3FF" },
  product: { color: "#9333ea", background: "#FAF5FF" },
  customer: { color: "#db2777", background: "#FDF2F8" },
  review: { color: "#ca8a04", background: "#FEFCE8" },
  hr: { color: "#0369a1", background: "#F0F9FF" },
  approval: { color: "#7c2d12", background: "#FFF7ED" },
  report: { color: "#334155", background: "#F8FAFC" },
  launcher: { color: "#4338ca", background: "#EEF2FF" },
} satisfies Record<string, CategoryColors>;

/** The dot before a notification, by severity. */
export const SEVERITY_DOT: Record<string, string> = { critical: "#ef4444", warning: "#f59e0b" };
/** The left border of an alert card, by severity. */
export const CARD_BORDER: Record<string, string> = { critical: "#dc2626", warning: "#ea580c" };
/** The unread count badge on the bell. */
export const UNREAD_BADGE = SEVERITY_DOT.critical;

/** The update badge when the upgrade is required. */
export const FORCED_UPGRADE_RED = "#B42318";

/** Brand accents of the single sign-on providers. */
export const PROVIDER_ACCENTS = { feishu: "#00D6B9", dingtalk: "#1677FF", wecom: "#07C160" } as const;

/** The funds statistics charts. */
export const CHART_COLORS = { grid: "#E5E8EB", label: "#8E8EA0", income: "#16A34A", expense: "#DC2626" } as const;
export const PIE_COLORS = ["#475569", "#0EA5E9", "#16A34A", "#D97706", "#8B5CF6", "#EC4899", "#0D9488", "#64748B"];
/** The background of the selected account card. */
export const SELECTED_ACCOUNT_BACKGROUND = "linear-gradient(135deg, #475569, #1E293B)";
