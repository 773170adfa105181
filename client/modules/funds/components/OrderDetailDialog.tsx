/** A payment order's details: its fields and its payment lines. */
import { useTranslation } from "react-i18next";
import { currencyOf } from "../rules";
import { PaymentDetailDialog, PaymentFields, PaymentLinesTable } from "./PaymentDetail";

export function OrderDetailDialog({ id, onClose }: { id: string | null; onClose: () => void }) {
  const { t } = useTranslation("funds");
  return (
    <PaymentDetailDialog ns="payment" id={id} onClose={onClose} size="2xl" gap="gap-2">
      {(form, lines) => (
        <>
          <PaymentFields ns="payment" form={form} />
          <h3 className="mt-2 font-semibold">{t("payment.detail.detailHeading")}</h3>
          <PaymentLinesTable
            currency={currencyOf(form)}
            lines={lines}
            empty={t("payment.detail.detailEmpty")}
            cols={[t("payment.detail.colProject"), t("payment.detail.colAmount"), t("payment.detail.colTime")]}
          />
        </>
      )}
    </PaymentDetailDialog>
  );
}
