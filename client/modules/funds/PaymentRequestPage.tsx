/** "/funds/payment-request": review, payment and void of payment requests over all states. */
import { Button, Select, SelectItem, Tab, Tabs } from "@heroui/react";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { confirmAndRun, runAction } from "../../core/actions/actions";
import { toast } from "../../core/toast/toast";
import { firstKey, SearchField, useListFilters } from "../../core/ui/FilterBar";
import { PageHeader } from "../../core/ui/PageHeader";
import { paymentFormApi, type PaymentForm } from "./api";
import { BatchPayDialog } from "./components/BatchPayDialog";
import { ChangeMethodDialog } from "./components/ChangeMethodDialog";
import { PaymentFilters } from "./components/PaymentFilters";
import { PaymentFormTable } from "./components/PaymentFormTable";
import { PayOrVoidDialog } from "./components/PayOrVoidDialog";
import { RequestDetailDialog } from "./components/RequestDetailDialog";
import { ReviewDialog } from "./components/ReviewDialog";
import { usePaymentFormList, usePaymentMethods } from "./hooks/usePaymentForms";

const ALL = "all";
const PENDING_REVIEW = "0";
const PENDING_PAYMENT = "1";

export function PaymentRequestPage() {
  const { t } = useTranslation("funds");
  const methods = usePaymentMethods();
  const [status, setStatus] = useState(ALL);
  const filters = useListFilters();
  const [dateType, setDateType] = useState("0");
  const [searchBy, setSearchBy] = useState<"order" | "purchase">("order");
  const [remark, setRemark] = useState("");
  const [payRow, setPayRow] = useState<PaymentForm | null>(null);
  const [voidRow, setVoidRow] = useState<PaymentForm | null>(null);
  const [reviewRow, setReviewRow] = useState<PaymentForm | null>(null);
  const [detailId, setDetailId] = useState<string | null>(null);
  const [batchPayIds, setBatchPayIds] = useState<string[] | null>(null);
  const [changeIds, setChangeIds] = useState<string[] | null>(null);
  const list = usePaymentFormList({
    status: status === ALL ? undefined : status,
    methodId: filters.values.pick,
    dateType,
    from: filters.values.from,
    to: filters.values.to,
    searchBy,
    search: filters.values.search,
    remark,
  });
  const done = () => {
    setPayRow(null);
    setVoidRow(null);
    setReviewRow(null);
    setBatchPayIds(null);
    setChangeIds(null);
    list.load(list.page);
  };

  /** A batch action on the selected rows; with none selected, a notice instead. */
  const onSelected = (use: (ids: string[]) => void) => () => {
    const ids = list.ids();
    if (ids.length === 0) toast.error(t("paymentRequest.toast.selectAtLeastOne"));
    else use(ids);
  };

  const run = (work: () => Promise<unknown>, success: string) => runAction(work, { success: t(success), then: done });

  const batchButtons = (
    <>
      {status === PENDING_REVIEW ? (
        <>
          <Button
            size="sm"
            color="primary"
            onPress={onSelected(
              (ids) => void run(() => paymentFormApi.approve(ids), "paymentRequest.toast.batchApproveSuccess"),
            )}
          >
            {t("paymentRequest.actions.approve")}
          </Button>
          <Button
            size="sm"
            color="danger"
            variant="flat"
            onPress={onSelected(
              (ids) => void run(() => paymentFormApi.rejectOrVoid(ids), "paymentRequest.toast.batchRejectSuccess"),
            )}
          >
            {t("paymentRequest.actions.reject")}
          </Button>
        </>
      ) : null}
      {status === PENDING_PAYMENT ? (
        <>
          <Button size="sm" color="primary" onPress={onSelected(setBatchPayIds)}>
            {t("paymentRequest.actions.pay")}
          </Button>
          <Button
            size="sm"
            color="danger"
            variant="flat"
            onPress={onSelected(
              (ids) =>
                void confirmAndRun(t("paymentRequest.confirmDialog.void"), () => paymentFormApi.rejectOrVoid(ids), {
                  success: t("paymentRequest.toast.batchVoidSuccess"),
                  then: done,
                }),
            )}
          >
            {t("paymentRequest.actions.void")}
          </Button>
        </>
      ) : null}
      {status === PENDING_REVIEW || status === PENDING_PAYMENT ? (
        <Button size="sm" variant="flat" onPress={onSelected(setChangeIds)}>
          {t("paymentRequest.actions.changePayMethod")}
        </Button>
      ) : null}
    </>
  );

  return (
    <div className="p-4">
      <PageHeader title={t("paymentRequest.title")} description={t("paymentRequest.description")} />
      <Tabs
        aria-label={t("paymentRequest.statusTab")}
        selectedKey={status}
        onSelectionChange={(k) => setStatus(String(k))}
      >
        <Tab key={ALL} title={t("paymentRequest.tabs.all")} />
        <Tab key={PENDING_REVIEW} title={t("paymentRequest.tabs.pendingAudit")} />
        <Tab key={PENDING_PAYMENT} title={t("paymentRequest.tabs.pendingPay")} />
        <Tab key="2" title={t("paymentRequest.tabs.completed")} />
        <Tab key="3" title={t("paymentRequest.tabs.rejected")} />
      </Tabs>
      <PaymentFormTable
        ns="paymentRequest"
        list={list}
        actions={{ review: setReviewRow, pay: setPayRow, void: setVoidRow, detail: setDetailId }}
        toolbar={
          <>
            <PaymentFilters
              ns="paymentRequest"
              methods={methods}
              filters={filters}
              before={
                <Select
                  className="w-40"
                  size="sm"
                  aria-label={t("paymentRequest.filters.dateType")}
                  selectedKeys={[dateType]}
                  disallowEmptySelection
                  onSelectionChange={(keys) => setDateType(firstKey(keys, "0"))}
                >
                  <SelectItem key="0">{t("paymentRequest.dateTypes.apply")}</SelectItem>
                  <SelectItem key="1">{t("paymentRequest.dateTypes.estimatedPay")}</SelectItem>
                  <SelectItem key="2">{t("paymentRequest.dateTypes.actualPay")}</SelectItem>
                </Select>
              }
              after={
                <>
                  <Select
                    className="w-32"
                    size="sm"
                    aria-label={t("paymentRequest.filters.searchType")}
                    selectedKeys={[searchBy]}
                    disallowEmptySelection
                    onSelectionChange={(keys) => setSearchBy(firstKey(keys) === "purchase" ? "purchase" : "order")}
                  >
                    <SelectItem key="order">{t("paymentRequest.filters.searchByNumber")}</SelectItem>
                    <SelectItem key="purchase">{t("paymentRequest.filters.searchByLinked")}</SelectItem>
                  </Select>
                  <SearchField
                    className="w-40"
                    aria-label={t("paymentRequest.filters.remarkAria")}
                    placeholder={t("paymentRequest.filters.remarkPlaceholder")}
                    value={remark}
                    onValueChange={setRemark}
                  />
                </>
              }
              onReset={() => {
                filters.reset();
                setRemark("");
              }}
            />
            {batchButtons}
          </>
        }
      />
      <PayOrVoidDialog kind="pay" ns="paymentRequest" row={payRow} onClose={() => setPayRow(null)} onDone={done} />
      <PayOrVoidDialog kind="void" ns="paymentRequest" row={voidRow} onClose={() => setVoidRow(null)} onDone={done} />
      <ReviewDialog row={reviewRow} onClose={() => setReviewRow(null)} onDone={done} />
      <RequestDetailDialog id={detailId} onClose={() => setDetailId(null)} />
      <BatchPayDialog ids={batchPayIds} onClose={() => setBatchPayIds(null)} onDone={done} />
      <ChangeMethodDialog ids={changeIds} onClose={() => setChangeIds(null)} onDone={done} />
    </div>
  );
}
