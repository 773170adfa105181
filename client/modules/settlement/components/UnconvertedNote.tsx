import { useTranslation } from "react-i18next";
import type { Unconverted } from "../rules";

/** A warning that some lines are left out of the figures because their currency has no rate. */
export function UnconvertedNote({ value, ns = "settlement" }: { value?: Unconverted; ns?: "settlement" | "analysis" }) {
  const { t } = useTranslation(ns);
  if (!value) return null;
  return (
    <div
      className="mb-3 rounded-medium border border-warning-200 bg-warning-50 px-3 py-2 text-sm text-warning-700"
      data-testid="unconverted-note"
    >
      {t("unconverted", { lines: value.lines, currencies: value.currencies.join(", ") || "—" })}
    </div>
  );
}
