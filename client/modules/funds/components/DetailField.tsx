import type { ReactNode } from "react";

/** One labelled line of a detail dialog. */
export function DetailField({ label, children, wrap = true }: { label: string; children: ReactNode; wrap?: boolean }) {
  return (
    <div className="flex gap-2 text-sm">
      <span className="w-28 shrink-0 text-default-500">{label}</span>
      <span className={wrap ? "min-w-0 break-words" : undefined}>{children}</span>
    </div>
  );
}
