import type { ReactNode } from "react";

export interface PageHeaderProps {
  title: ReactNode;
  description?: ReactNode;
  actions?: ReactNode;
  /** A chip or badge right after the title. */
  titleExtra?: ReactNode;
}

/** A page's heading: large bold title, muted description, actions at the right (wrapping below when narrow). */
export function PageHeader({ title, description, actions, titleExtra }: PageHeaderProps) {
  return (
    <header className="mb-4 flex flex-wrap items-start justify-between gap-3">
      <div className="min-w-0">
        <div className="flex flex-wrap items-center gap-2">
          <h1 className="text-2xl font-bold text-foreground">{title}</h1>
          {titleExtra}
        </div>
        {description ? <p className="mt-1 text-sm text-default-500">{description}</p> : null}
      </div>
      {actions ? <div className="flex flex-wrap items-center gap-2">{actions}</div> : null}
    </header>
  );
}
