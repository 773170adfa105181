/** A receipt's details, loaded when the dialog opens. */
import { Spinner } from "@heroui/react";
import { useTranslation } from "react-i18next";
import { formatDateTime, formatMoney } from "../../../core/api";
import { FormDialog } from "../../../core/ui/FormDialog";
import { receiptApi } from "../api";
import { useKeyedLoad } from "../hooks/useKeyedLoad";
import { DetailField } from "./DetailField";
import { ReceiptStatusChip, useSourceLabel } from "./ReceiptStatusChip";

const dash = (v?: string) => (v ? v : "—");

export function ReceiptDetailDialog({ id, onClose }: { id: string | null; onClose: () => void }) {
  const { t } = useTranslation("funds");
  const sourceLabel = useSourceLabel();
  const [receipt, , loading] = useKeyedLoad(id, receiptApi.detail, null);
  const fields = receipt
    ? ([
        ["number", receipt.number],
        ["status", <ReceiptStatusChip key="status" status={receipt.status} />],
        ["account", dash(receipt.accountName)],
        ["source", sourceLabel(receipt.source)],
        ["amount", formatMoney(receipt.amount, receipt.currency)],
        ["receiptDate", formatDateTime(receipt.receiptDate)],
        ["shop", dash(receipt.shopId)],
        ["settlementId", dash(receipt.settlementId)],
        ["remark", dash(receipt.remark)],
      ] as const)
    : [];
  return (
    <FormDialog isOpen={id !== null} onClose={onClose} title={t("receipt.detail.title")} closeLabel={t("common.close")}>
      {loading ? (
        <Spinner />
      ) : !receipt ? (
        <p className="text-sm text-default-500">{t("receipt.detail.empty")}</p>
      ) : (
        <div className="flex flex-col gap-2">
          {fields.map(([key, value]) => (
            <DetailField key={key} label={t(`receipt.cols.${key}`)} wrap={false}>
              {value}
            </DetailField>
          ))}
        </div>
      )}
    </FormDialog>
  );
}
