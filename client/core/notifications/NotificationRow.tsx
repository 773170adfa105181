import type { ReactNode } from "react";
import { ageText, categoryOf, SEVERITY_DOT, type Notification } from "./model";

export function CategoryChip({ n }: { n: Notification }) {
  const c = categoryOf(n);
  if (!c) return null;
  return (
    <span
      className="shrink-0 rounded px-1.5 py-0.5 text-[11px] leading-none"
      style={{ color: c.color, background: c.background }}
    >
      {c.label}
    </span>
  );
}

export function SeverityDot({ n, always = false }: { n: Notification; always?: boolean }) {
  if (n.isRead && !always) return <span className="h-2 w-2 shrink-0" aria-hidden="true" />;
  const color = SEVERITY_DOT[n.severity ?? ""] ?? "var(--product-action)";
  return <span className="h-2 w-2 shrink-0 rounded-full" style={{ background: color }} aria-hidden="true" />;
}

/** One notification in the bell's panel or the centre's list. */
export function NotificationRow({
  n,
  selected = false,
  onSelect,
  trailing,
}: {
  n: Notification;
  selected?: boolean;
  onSelect: () => void;
  trailing?: ReactNode;
}) {
  return (
    <div
      role="button"
      tabIndex={0}
      data-notification-id={n.id}
      onClick={onSelect}
      onKeyDown={(e) => {
        if (e.key === "Enter" || e.key === " ") {
          e.preventDefault();
          onSelect();
        }
      }}
      className={`group flex cursor-pointer gap-2.5 rounded-lg px-3 py-2.5 text-left ${
        selected ? "bg-default-100" : "hover:bg-default-100"
      }`}
    >
      <div className="pt-1.5">
        <SeverityDot n={n} />
      </div>
      <div className="min-w-0 flex-1">
        <div className="flex items-center gap-2">
          <span className={`truncate text-sm ${n.isRead ? "text-default-600" : "font-semibold text-foreground"}`}>
            {n.title}
          </span>
          <CategoryChip n={n} />
        </div>
        <p className="mt-0.5 line-clamp-2 text-xs text-default-500">{n.body}</p>
        <span className="mt-0.5 block text-[11px] text-default-400">{ageText(n.createdAt)}</span>
      </div>
      {trailing}
    </div>
  );
}
