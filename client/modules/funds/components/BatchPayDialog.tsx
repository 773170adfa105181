/** Batch payment: the lines of the kept ids and their total per currency; Confirm pays those ids. */
import { Spinner } from "@heroui/react";
import type { ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { formatDateTime, formatMoney } from "../../../core/api";
import { runAction, toastFailure } from "../../../core/actions/actions";
import { FormDialog } from "../../../core/ui/FormDialog";
import { paymentFormApi, type LineToPay } from "../api";
import { useKeyedLoad } from "../hooks/useKeyedLoad";
import { currencyOf, totalsByCurrency } from "../rules";
import { dash } from "./PaymentDetail";
import { PlainTable, type PlainColumn } from "./PlainTable";

export function BatchPayDialog({
  ids,
  onClose,
  onDone,
}: {
  /** The ids selected when the dialog opened; these are paid whatever the selection is now. */
  ids: string[] | null;
  onClose: () => void;
  onDone: () => void;
}) {
  const { t } = useTranslation("funds");
  const [lines, , loading] = useKeyedLoad<string[], LineToPay[]>(ids, paymentFormApi.linesToPay, [], toastFailure);
  const confirm = () => {
    if (!ids) return;
    void runAction(() => paymentFormApi.pay(ids), {
      success: t("paymentRequest.toast.batchPaySuccess"),
      then: onDone,
    });
  };
  const cell = (head: string, value: (l: LineToPay) => ReactNode, end?: boolean): PlainColumn<LineToPay> => ({
    head,
    cell: value,
    end,
  });
  const columns = [
    cell(t("paymentRequest.detail.productInfo"), (l) =>
      l.productImage ? <img src={l.productImage} alt="" className="h-10 w-10 rounded object-cover" /> : "—",
    ),
    cell(t("paymentRequest.detail.productInfo"), (l) => (
      <>
        {dash(l.productName)}
        <br />
        <span className="text-xs text-default-500">{dash(l.sku)}</span>
      </>
    )),
    cell(t("paymentRequest.cols.number"), (l) => dash(l.number)),
    cell(t("paymentRequest.cols.linkedNumber"), (l) => dash(l.linkedNumber)),
    cell(t("paymentRequest.cols.applicant"), (l) => dash(l.applicant)),
    cell(t("paymentRequest.detail.colRequestTime"), (l) => formatDateTime(l.requestedAt)),
    cell(t("paymentRequest.detail.colProject"), (l) => dash(l.feeItemName)),
    cell(t("paymentRequest.detail.colPayAmount"), (l) => formatMoney(l.amount, currencyOf(l)), true),
    cell(t("paymentRequest.cols.payMethod"), (l) => dash(l.methodName)),
  ];
  return (
    <FormDialog
      isOpen={ids !== null}
      onClose={onClose}
      size="5xl"
      scrollBehavior="inside"
      title={t("paymentRequest.detail.title")}
      confirmLabel={t("common.confirm")}
      cancelLabel={t("common.cancel")}
      confirmDisabled={loading || lines.length === 0}
      onConfirm={confirm}
    >
      {loading ? (
        <Spinner />
      ) : lines.length === 0 ? (
        <p className="text-sm text-default-500">{t("paymentRequest.detail.payRecordEmpty")}</p>
      ) : (
        <PlainTable
          testId="batch-pay-lines"
          columns={columns}
          rows={lines}
          rowKey={(_, i) => i}
          footer={
            <tr className="border-t border-default-200 font-bold">
              <td colSpan={7} className="py-1">
                {t("paymentRequest.detail.colPayAmount")}
              </td>
              <td className="py-1 text-right" data-testid="batch-pay-total">
                {totalsByCurrency(lines, (l) => l.amount).map((s) => (
                  <div key={s.currency}>{formatMoney(s.amount, s.currency)}</div>
                ))}
              </td>
              <td />
            </tr>
          }
        />
      )}
    </FormDialog>
  );
}
