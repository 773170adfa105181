import { Chip } from "@heroui/react";
import { useTranslation } from "react-i18next";
import type { PaymentStatus } from "../api";

/** The text namespace of the payment orders page or of the payment requests page. */
export type PaymentNs = "payment" | "paymentRequest";

const STATUS_COLOR = { 0: "warning", 1: "primary", 2: "success", 3: "danger" } as const;

/** A payment form's state as a coloured chip; an unknown state as "—". */
export function PaymentStatusChip({ ns, status }: { ns: PaymentNs; status: PaymentStatus }) {
  const { t } = useTranslation("funds");
  if (status === 0 || status === 1 || status === 2 || status === 3)
    return (
      <Chip size="sm" variant="flat" color={STATUS_COLOR[status]}>
        {t(`${ns}.status.${status}`)}
      </Chip>
    );
  return <span className="text-default-400">—</span>;
}
