/** Reviewing one payment request: approve or reject, then its remark (at most 50 characters) is set. */
import { Radio, RadioGroup, Textarea } from "@heroui/react";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { runAction } from "../../../core/actions/actions";
import { FormDialog } from "../../../core/ui/FormDialog";
import { paymentFormApi, type PaymentForm } from "../api";

const REMARK_MAX = 50;

export function ReviewDialog({
  row,
  onClose,
  onDone,
}: {
  row: PaymentForm | null;
  onClose: () => void;
  onDone: () => void;
}) {
  const { t } = useTranslation("funds");
  const [result, setResult] = useState<"approve" | "reject">("approve");
  const [remark, setRemark] = useState("");
  const [shown, setShown] = useState<PaymentForm | null>(null);
  if (row && shown !== row) {
    setShown(row);
    setResult("approve");
    setRemark((row.remark ?? "").slice(0, REMARK_MAX));
  }
  const confirm = async () => {
    if (!row) return;
    const approve = result === "approve";
    // The remark is set even when unchanged; its failure is reported though the review has happened.
    await runAction(
      async () => {
        await (approve ? paymentFormApi.approve([row.id]) : paymentFormApi.rejectOrVoid([row.id]));
        await paymentFormApi.setRemark(row.id, remark);
      },
      {
        success: t(approve ? "paymentRequest.toast.auditPassSuccess" : "paymentRequest.toast.auditRejectSuccess"),
        then: onDone,
      },
    );
  };
  return (
    <FormDialog
      isOpen={row !== null}
      onClose={onClose}
      title={t("paymentRequest.auditModal.title", { number: row?.number ?? "" })}
      confirmLabel={t("common.confirm")}
      cancelLabel={t("common.cancel")}
      onConfirm={() => void confirm()}
    >
      <RadioGroup
        label={t("paymentRequest.auditModal.result")}
        orientation="horizontal"
        value={result}
        onValueChange={(v) => setResult(v === "reject" ? "reject" : "approve")}
      >
        <Radio value="approve">{t("paymentRequest.auditModal.pass")}</Radio>
        <Radio value="reject">{t("paymentRequest.auditModal.reject")}</Radio>
      </RadioGroup>
      <Textarea
        label={t("paymentRequest.auditModal.remark")}
        maxLength={REMARK_MAX}
        value={remark}
        onValueChange={(v) => setRemark(v.slice(0, REMARK_MAX))}
      />
    </FormDialog>
  );
}
