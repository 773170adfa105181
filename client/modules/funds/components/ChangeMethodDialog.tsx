/** Changing the payment method (and paying account) of the selected requests. */
import { Select, SelectItem } from "@heroui/react";
import { useCallback, useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { failWith, runAction, toastFailure } from "../../../core/actions/actions";
import { toast } from "../../../core/toast/toast";
import { firstKey } from "../../../core/ui/FilterBar";
import { FormDialog } from "../../../core/ui/FormDialog";
import { accountApi, paymentFormApi, type PayingAccount, type PaymentMethod } from "../api";
import { currencyOf } from "../rules";

export function ChangeMethodDialog({
  ids,
  onClose,
  onDone,
}: {
  ids: string[] | null;
  onClose: () => void;
  onDone: () => void;
}) {
  const { t } = useTranslation("funds");
  const [methods, setMethods] = useState<PaymentMethod[]>([]);
  const [method, setMethod] = useState("");
  const [accounts, setAccounts] = useState<PayingAccount[]>([]);
  const [account, setAccount] = useState("");

  /** A method and its accounts, with its default account preselected (none without one). */
  const pickMethod = useCallback((id: string) => {
    setMethod(id);
    setAccounts([]);
    setAccount("");
    if (!id) return;
    accountApi.payingAccounts(id).then(
      (list) => {
        setAccounts(list);
        setAccount(list.find((a) => a.isDefault)?.id ?? "");
      },
      (err: unknown) => {
        toastFailure(err);
        setAccounts([]);
      },
    );
  }, []);

  useEffect(() => {
    if (!ids) return;
    accountApi.methods().then((list) => {
      setMethods(list);
      pickMethod(list[0]?.id ?? "");
    }, failWith());
  }, [ids, pickMethod]);

  const confirm = () => {
    if (!ids) return;
    if (!method) {
      toast.error(t("paymentRequest.toast.payMethodRequired"));
      return;
    }
    void runAction(() => paymentFormApi.changeMethod(method, account, ids), {
      success: t("paymentRequest.toast.batchChangeSuccess"),
      then: onDone,
    });
  };

  return (
    <FormDialog
      isOpen={ids !== null}
      onClose={onClose}
      title={t("paymentRequest.payTypeModal.title")}
      confirmLabel={t("common.confirm")}
      cancelLabel={t("common.cancel")}
      onConfirm={confirm}
    >
      <Select
        label={t("paymentRequest.payTypeModal.payMethod")}
        selectedKeys={method ? [method] : []}
        onSelectionChange={(keys) => pickMethod(firstKey(keys))}
      >
        {methods.map((m) => (
          <SelectItem key={m.id}>{m.name}</SelectItem>
        ))}
      </Select>
      {accounts.length > 1 ? (
        <Select
          label={t("paymentRequest.payTypeModal.payAccount")}
          selectedKeys={account ? [account] : []}
          onSelectionChange={(keys) => setAccount(firstKey(keys))}
        >
          {accounts.map((a) => (
            <SelectItem key={a.id} textValue={`${a.name} · ${currencyOf(a)}`}>
              {a.name} · {currencyOf(a)}
            </SelectItem>
          ))}
        </Select>
      ) : null}
    </FormDialog>
  );
}
