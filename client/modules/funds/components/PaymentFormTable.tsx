/** The list of either payment page: its columns, rows with multiple selection, paging and a toolbar. */
import { Button } from "@heroui/react";
import type { ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { formatDate, formatMoney } from "../../../core/api";
import { DataTable, type DataTableColumn } from "../../../core/ui/DataTable";
import type { PaymentForm } from "../api";
import { PAYMENT_PAGE_SIZE, type PaymentFormList } from "../hooks/usePaymentForms";
import { currencyOf } from "../rules";
import { PaymentStatusChip, type PaymentNs } from "./PaymentStatusChip";
import { RowActions } from "./RowActions";

const dash = (v: string | undefined) => (v ? v : "—");

export interface PaymentRowActions {
  /** The request page's Review (pending review only). */
  review?: (r: PaymentForm) => void;
  pay: (r: PaymentForm) => void;
  void: (r: PaymentForm) => void;
  detail: (id: string) => void;
}

/**
 * The columns of either page; the request page adds the application date, the
 * orders page the payment date. Row actions: Review (pending review, request
 * page), Pay and Void (pending payment), Details.
 */
function paymentColumns(ns: PaymentNs, t: (key: string) => string, on: PaymentRowActions) {
  const col = (key: string) => t(`${ns}.cols.${key}`);
  const date = (key: "appliedAt" | "paidAt", label: string): DataTableColumn<PaymentForm> => ({
    key,
    label: col(label),
    render: (r) => formatDate(r[key]),
  });
  const columns: DataTableColumn<PaymentForm>[] = [
    { key: "number", label: col("number") },
    { key: "linkedNumber", label: col("linkedNumber"), render: (r) => dash(r.linkedNumber) },
    { key: "methodName", label: col("payMethod"), render: (r) => dash(r.methodName) },
    { key: "status", label: col("status"), render: (r) => <PaymentStatusChip ns={ns} status={r.status} /> },
    { key: "amount", label: col("amount"), align: "end", render: (r) => formatMoney(r.amount, currencyOf(r)) },
    { key: "applicant", label: col("applicant"), render: (r) => dash(r.applicant) },
    ...(ns === "paymentRequest" ? [date("appliedAt", "applyDate")] : []),
    { key: "reviewer", label: col("auditor"), render: (r) => dash(r.reviewer) },
    { key: "reviewedAt", label: col("auditDate"), render: (r) => formatDate(r.reviewedAt) },
    ...(ns === "payment" ? [date("paidAt", "payDate")] : []),
    { key: "remark", label: col("remark"), render: (r) => dash(r.remark) },
    {
      key: "actions",
      label: col("actions"),
      render: (r) => (
        <RowActions detail={t("common.detail")} onDetail={() => on.detail(r.id)}>
          {r.status === 0 && on.review ? (
            <Button size="sm" variant="light" color="primary" onPress={() => on.review?.(r)}>
              {t(`${ns}.actions.audit`)}
            </Button>
          ) : null}
          {r.status === 1 ? (
            <>
              <Button size="sm" variant="light" color="primary" onPress={() => on.pay(r)}>
                {t(`${ns}.actions.pay`)}
              </Button>
              <Button size="sm" variant="light" color="danger" onPress={() => on.void(r)}>
                {t(`${ns}.actions.void`)}
              </Button>
            </>
          ) : null}
        </RowActions>
      ),
    },
  ];
  return columns;
}

export function PaymentFormTable({
  ns,
  list,
  actions,
  toolbar,
}: {
  ns: PaymentNs;
  list: PaymentFormList;
  actions: PaymentRowActions;
  toolbar: ReactNode;
}) {
  const { t } = useTranslation("funds");
  return (
    <div className="mt-3">
      <DataTable
        ariaLabel={t(`${ns}.ariaLabel`)}
        columns={paymentColumns(ns, t, actions)}
        rows={list.rows}
        loading={list.loading}
        emptyText={t(`${ns}.empty`)}
        selectionMode="multiple"
        selectedKeys={list.selection}
        onSelectionChange={list.setSelection}
        toolbar={toolbar}
        page={list.page}
        pageSize={PAYMENT_PAGE_SIZE}
        total={list.total}
        onPageChange={list.load}
      />
    </div>
  );
}
