/** "/funds/payment": the payer's page over payment orders, opened on those pending payment. */
import { Button, Tab, Tabs } from "@heroui/react";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { confirmAndRun, runAction } from "../../core/actions/actions";
import { toast } from "../../core/toast/toast";
import { PageHeader } from "../../core/ui/PageHeader";
import { paymentFormApi, type PaymentForm } from "./api";
import { OrderDetailDialog } from "./components/OrderDetailDialog";
import { useListFilters } from "../../core/ui/FilterBar";
import { PaymentFilters } from "./components/PaymentFilters";
import { PaymentFormTable } from "./components/PaymentFormTable";
import { PayOrVoidDialog } from "./components/PayOrVoidDialog";
import { usePaymentFormList, usePaymentMethods } from "./hooks/usePaymentForms";

const ALL = "all";
const PENDING_PAYMENT = "1";

export function PaymentOrdersPage() {
  const { t } = useTranslation("funds");
  const methods = usePaymentMethods();
  const [status, setStatus] = useState(PENDING_PAYMENT);
  const filters = useListFilters();
  const [payRow, setPayRow] = useState<PaymentForm | null>(null);
  const [voidRow, setVoidRow] = useState<PaymentForm | null>(null);
  const [detailId, setDetailId] = useState<string | null>(null);
  const list = usePaymentFormList({
    status: status === ALL ? undefined : status,
    methodId: filters.values.pick,
    from: filters.values.from,
    to: filters.values.to,
    searchBy: "order",
    search: filters.values.search,
  });

  /** Batch Pay asks nothing; batch Void asks first. */
  const batch = (kind: "pay" | "void") => {
    const ids = list.ids();
    if (ids.length === 0) {
      toast.error(t("payment.toast.selectAtLeastOne"));
      return;
    }
    const reload = () => list.load(list.page);
    if (kind === "pay")
      void runAction(() => paymentFormApi.pay(ids), { success: t("payment.toast.batchPaySuccess"), then: reload });
    else
      void confirmAndRun(t("payment.confirmDialog.void"), () => paymentFormApi.rejectOrVoid(ids), {
        success: t("payment.toast.batchVoidSuccess"),
        then: reload,
      });
  };

  const done = () => {
    setPayRow(null);
    setVoidRow(null);
    list.load(list.page);
  };

  return (
    <div className="p-4">
      <PageHeader title={t("payment.title")} description={t("payment.description")} />
      <Tabs aria-label={t("payment.statusTab")} selectedKey={status} onSelectionChange={(k) => setStatus(String(k))}>
        <Tab key={PENDING_PAYMENT} title={t("payment.tabs.pending")} />
        <Tab key="2" title={t("payment.tabs.completed")} />
        <Tab key={ALL} title={t("payment.tabs.all")} />
      </Tabs>
      <PaymentFormTable
        ns="payment"
        list={list}
        actions={{ pay: setPayRow, void: setVoidRow, detail: setDetailId }}
        toolbar={
          <>
            <PaymentFilters ns="payment" methods={methods} filters={filters} onReset={filters.reset} />
            {status === PENDING_PAYMENT ? (
              <>
                <Button size="sm" color="primary" onPress={() => batch("pay")}>
                  {t("payment.actions.pay")}
                </Button>
                <Button size="sm" color="danger" variant="flat" onPress={() => batch("void")}>
                  {t("payment.actions.void")}
                </Button>
              </>
            ) : null}
          </>
        }
      />
      <PayOrVoidDialog kind="pay" ns="payment" row={payRow} onClose={() => setPayRow(null)} onDone={done} />
      <PayOrVoidDialog kind="void" ns="payment" row={voidRow} onClose={() => setVoidRow(null)} onDone={done} />
      <OrderDetailDialog id={detailId} onClose={() => setDetailId(null)} />
    </div>
  );
}
