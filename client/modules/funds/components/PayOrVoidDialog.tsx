/** Pay or void one payment form, after the user confirms in this dialog. */
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { formatMoney } from "../../../core/api";
import { runAction } from "../../../core/actions/actions";
import { FormDialog } from "../../../core/ui/FormDialog";
import { paymentFormApi, type PaymentForm } from "../api";
import { currencyOf } from "../rules";
import type { PaymentNs } from "./PaymentStatusChip";

export function PayOrVoidDialog({
  kind,
  ns,
  row,
  onClose,
  onDone,
}: {
  kind: "pay" | "void";
  ns: PaymentNs;
  row: PaymentForm | null;
  onClose: () => void;
  onDone: () => void;
}) {
  const { t } = useTranslation("funds");
  const [busy, setBusy] = useState(false);
  const pay = kind === "pay";
  const confirm = async () => {
    if (!row) return;
    if (pay) setBusy(true);
    await runAction(() => (pay ? paymentFormApi.pay([row.id]) : paymentFormApi.rejectOrVoid([row.id])), {
      success: t(pay ? `${ns}.toast.paySuccess` : `${ns}.toast.voidSuccess`),
      then: onDone,
    });
    setBusy(false);
  };
  const buttons = pay
    ? { confirmLabel: t(`${ns}.payModal.confirm`), busy, confirmTestId: "pay-confirm" }
    : {
        confirmLabel: ns === "payment" ? t("common.void") : t("paymentRequest.actions.void"),
        confirmColor: "danger" as const,
      };
  return (
    <FormDialog
      isOpen={row !== null}
      onClose={onClose}
      title={pay ? t(`${ns}.payModal.title`, { number: row?.number ?? "" }) : t(`${ns}.voidModal.title`)}
      cancelLabel={t("common.cancel")}
      onConfirm={() => void confirm()}
      {...buttons}
    >
      {pay ? (
        <p>
          {t(`${ns}.payModal.amountLine`)}{" "}
          <strong>
            {t(`${ns}.payModal.amountValue`, { amount: formatMoney(row?.amount, row ? currencyOf(row) : undefined) })}
          </strong>
        </p>
      ) : (
        <p>{t(`${ns}.voidModal.body`)}</p>
      )}
    </FormDialog>
  );
}
