import { Chip } from "@heroui/react";
import { useTranslation } from "react-i18next";
import type { ReceiptStatus } from "../api";
import { RECEIPT_SOURCES } from "../rules";

const STATUS_COLOR = { pending: "warning", confirmed: "success", void: "default" } as const;

/** Pending (amber), confirmed (green), voided (grey); anything else "—". */
export function ReceiptStatusChip({ status }: { status?: ReceiptStatus }) {
  const { t } = useTranslation("funds");
  if (status === "pending" || status === "confirmed" || status === "void")
    return (
      <Chip size="sm" variant="flat" color={STATUS_COLOR[status]}>
        {t(`receipt.status.${status}`)}
      </Chip>
    );
  return <span>—</span>;
}

/** A source's label; a value outside the list as it came, a missing one as "—". */
export function useSourceLabel() {
  const { t } = useTranslation("funds");
  return (source?: string) => {
    if (!source) return "—";
    const known = RECEIPT_SOURCES.find(([v]) => v === source);
    return known ? t(`receipt.source.${known[1]}`) : source;
  };
}
