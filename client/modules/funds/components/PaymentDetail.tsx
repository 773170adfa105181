/** What the two detail dialogs of payment forms share: the loading frame, the form's fields and its lines. */
import { Spinner } from "@heroui/react";
import type { ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { formatDateTime, formatMoney } from "../../../core/api";
import { toastFailure } from "../../../core/actions/actions";
import { FormDialog } from "../../../core/ui/FormDialog";
import { paymentFormApi, type PaymentFormDetail, type PaymentLine } from "../api";
import { useKeyedLoad } from "../hooks/useKeyedLoad";
import { currencyOf } from "../rules";
import { DetailField } from "./DetailField";
import { PaymentStatusChip, type PaymentNs } from "./PaymentStatusChip";
import { PlainTable } from "./PlainTable";

export const dash = (v: string | undefined) => (v ? v : "—");

type Detail = Awaited<ReturnType<typeof paymentFormApi.detail>>;

/** The detail dialog of a form: a spinner while it loads, its content once loaded, a notice when there is none. */
export function PaymentDetailDialog({
  ns,
  id,
  onClose,
  size,
  gap,
  children,
}: {
  ns: PaymentNs;
  id: string | null;
  onClose: () => void;
  size: "2xl" | "3xl";
  gap: "gap-2" | "gap-3";
  children: (form: PaymentFormDetail, lines: PaymentLine[]) => ReactNode;
}) {
  const { t } = useTranslation("funds");
  const [detail, , loading] = useKeyedLoad<string, Detail | null>(id, paymentFormApi.detail, null, toastFailure);
  const form = detail?.form;
  return (
    <FormDialog
      isOpen={id !== null}
      onClose={onClose}
      size={size}
      scrollBehavior="inside"
      title={t(`${ns}.detail.title`)}
      closeLabel={t("common.close")}
    >
      {loading ? (
        <Spinner />
      ) : !form ? (
        <p className="text-sm text-default-500">{t(`${ns}.detail.empty`)}</p>
      ) : (
        <div className={`flex flex-col ${gap}`}>{children(form, detail?.lines ?? [])}</div>
      )}
    </FormDialog>
  );
}

/** Number, linked number, payment method, state, the amount (orders page only) and remark of a form. */
export function PaymentFields({ ns, form }: { ns: PaymentNs; form: PaymentFormDetail }) {
  const { t } = useTranslation("funds");
  return (
    <>
      <DetailField label={t(`${ns}.detail.number`)}>{form.number}</DetailField>
      <DetailField label={t(`${ns}.detail.linkedNumber`)}>{dash(form.linkedNumber)}</DetailField>
      <DetailField label={t(`${ns}.detail.payMethod`)}>{dash(form.methodName)}</DetailField>
      <DetailField label={t(`${ns}.detail.status`)}>
        <PaymentStatusChip ns={ns} status={form.status} />
      </DetailField>
      {ns === "payment" ? (
        <DetailField label={t("payment.detail.amount")}>{formatMoney(form.amount, currencyOf(form))}</DetailField>
      ) : null}
      <DetailField label={t(`${ns}.detail.remark`)}>{dash(form.remark)}</DetailField>
    </>
  );
}

/** The lines of a form (fee item, amount, time), or `empty` when it has none. */
export function PaymentLinesTable({
  lines,
  cols,
  empty,
  currency,
}: {
  lines: PaymentLine[];
  cols: [string, string, string];
  empty: string;
  /** The form's currency: its lines are in it. */
  currency: string;
}) {
  if (lines.length === 0) return <p className="text-sm text-default-500">{empty}</p>;
  return (
    <PlainTable
      rows={lines}
      rowKey={(l) => l.id}
      columns={[
        { head: cols[0], cell: (l) => dash(l.feeItemName) },
        { head: cols[1], cell: (l) => formatMoney(l.amount, currency), end: true },
        { head: cols[2], cell: (l) => formatDateTime(l.at) },
      ]}
    />
  );
}
