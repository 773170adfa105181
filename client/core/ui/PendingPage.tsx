import { useTranslation } from "react-i18next";
import { PageHeader } from "./PageHeader";

/** A route whose page is not built yet: its header and a notice. */
export function PendingPage({ titleKey, title }: { titleKey?: string; title?: string }) {
  const { t } = useTranslation("nav");
  const { t: tc } = useTranslation("common");
  return (
    <div>
      <PageHeader title={title ?? (titleKey ? t(titleKey) : "")} />
      <p className="text-sm text-default-500" data-testid="page-pending">
        {tc("shell.pending")}
      </p>
    </div>
  );
}
