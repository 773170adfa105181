import { Spinner } from "@heroui/react";
import type { ReactNode } from "react";

/** A row of summary cards: a label and its value each. */
export function StatCards({ cards, testId }: { cards: [label: string, value: string][]; testId?: string }) {
  const cols = cards.length >= 5 ? "md:grid-cols-5" : cards.length === 4 ? "md:grid-cols-4" : "md:grid-cols-2";
  return (
    <div className={`mb-4 grid grid-cols-2 gap-3 ${cols}`} data-testid={testId}>
      {cards.map(([label, value]) => (
        <div key={label} className="rounded-large border border-default-200 bg-content1 p-3" data-testid="stat-card">
          <div className="text-xs text-default-500">{label}</div>
          <div className="text-xl font-semibold text-foreground" data-testid="stat-value">
            {value}
          </div>
        </div>
      ))}
    </div>
  );
}

/** A titled card around a section of a page. */
export function SectionCard({ title, children }: { title?: string; children: ReactNode }) {
  return (
    <section className="mb-4 rounded-large border border-default-200 bg-content1 p-4">
      {title ? <h2 className="mb-3 text-base font-semibold text-foreground">{title}</h2> : null}
      {children}
    </section>
  );
}

/** A spinner in place of a table while its first load runs. */
export function TableSpinner({ label }: { label?: string }) {
  return (
    <div className="flex justify-center p-8" data-testid="table-spinner">
      <Spinner label={label} />
    </div>
  );
}
