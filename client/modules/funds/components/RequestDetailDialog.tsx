/** A payment request's details: its progress, fields, product, and its lines as requested and as paid. */
import { Tab, Tabs } from "@heroui/react";
import { useTranslation } from "react-i18next";
import { currencyOf } from "../rules";
import { DetailField } from "./DetailField";
import { dash, PaymentDetailDialog, PaymentFields, PaymentLinesTable } from "./PaymentDetail";
import { ProgressStrip } from "./ProgressStrip";

export function RequestDetailDialog({ id, onClose }: { id: string | null; onClose: () => void }) {
  const { t } = useTranslation("funds");
  const cols = (amount: string, time: string): [string, string, string] => [
    t("paymentRequest.detail.colProject"),
    t(`paymentRequest.detail.${amount}`),
    t(`paymentRequest.detail.${time}`),
  ];
  return (
    <PaymentDetailDialog ns="paymentRequest" id={id} onClose={onClose} size="3xl" gap="gap-3">
      {(form, lines) => (
        <>
          <ProgressStrip form={form} />
          <PaymentFields ns="paymentRequest" form={form} />
          <DetailField label={t("paymentRequest.detail.productInfo")}>
            <span className="flex items-center gap-2">
              {form.productImage ? (
                <img src={form.productImage} alt="" className="h-10 w-10 rounded object-cover" />
              ) : null}
              <span>
                {dash(form.productName)}
                <br />
                <span className="text-xs text-default-500">{dash(form.sku)}</span>
              </span>
            </span>
          </DetailField>
          <Tabs aria-label={t("paymentRequest.detail.tabAria")} defaultSelectedKey="request">
            <Tab key="request" title={t("paymentRequest.detail.tabRequest")}>
              <PaymentLinesTable
                currency={currencyOf(form)}
                lines={lines}
                empty={t("paymentRequest.detail.requestEmpty")}
                cols={cols("colRequestAmount", "colRequestTime")}
              />
            </Tab>
            <Tab key="pay" title={t("paymentRequest.detail.tabPayRecord")}>
              <PaymentLinesTable
                currency={currencyOf(form)}
                lines={lines}
                empty={t("paymentRequest.detail.payRecordEmpty")}
                cols={cols("colPayAmount", "colPayTime")}
              />
            </Tab>
          </Tabs>
        </>
      )}
    </PaymentDetailDialog>
  );
}
