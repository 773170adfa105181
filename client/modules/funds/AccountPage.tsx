/** "/funds/account": fund account cards, their statistics and journal, and three administration dialogs. */
import { Button } from "@heroui/react";
import { useCallback, useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { failWith, runAction, toastFailure } from "../../core/actions/actions";
import { toast } from "../../core/toast/toast";
import { PageHeader } from "../../core/ui/PageHeader";
import { accountApi, type FeeItem, type FundAccount, type PaymentMethod } from "./api";
import { AccountCards, type AccountAction } from "./components/AccountCards";
import { AccountFormDialog, type AccountForm } from "./components/AccountFormDialog";
import { AccountStatistics } from "./components/AccountStatistics";
import { DeletedAccountsDialog } from "./components/DeletedAccountsDialog";
import { FeeItemEditor } from "./components/FeeItemEditor";
import { JournalSection } from "./components/JournalSection";
import { MethodOrderDialog } from "./components/MethodOrderDialog";
import { currencyOf, totalsByCurrency } from "./rules";

/** The fee item dialog of this page lists only the items the server marks as not system ones. */
const onlyOwn = (i: FeeItem) => i.isSystem === false;

export function AccountPage() {
  const { t } = useTranslation("funds");
  const [methods, setMethods] = useState<PaymentMethod[]>([]);
  const [accounts, setAccounts] = useState<FundAccount[]>([]);
  const [feeItems, setFeeItems] = useState<FeeItem[]>([]);
  /** The selected card: an account id, or "" for the total card. */
  const [selected, setSelected] = useState("");
  const [form, setForm] = useState<AccountForm | null>(null);
  const [deletedOpen, setDeletedOpen] = useState(false);
  const [orderOpen, setOrderOpen] = useState(false);
  const [feeOpen, setFeeOpen] = useState(false);
  const [statsReloads, setStatsReloads] = useState(0);

  const loadMethods = useCallback(() => {
    accountApi.methods().then(setMethods, failWith());
  }, []);
  const loadAccounts = useCallback(() => {
    accountApi.accounts().then(setAccounts, failWith());
  }, []);
  const loadFeeItems = useCallback(() => {
    accountApi.feeItems().then(setFeeItems, failWith());
  }, []);

  useEffect(() => {
    loadMethods();
    loadAccounts();
    loadFeeItems();
  }, [loadMethods, loadAccounts, loadFeeItems]);

  /** After an entry or a reversal: statistics and balances. */
  const afterChange = () => {
    setStatsReloads((n) => n + 1);
    loadAccounts();
  };

  const onAction = (a: FundAccount, action: AccountAction) => {
    if (action === "rename") {
      setForm({ id: a.id, name: a.name ?? "", methodId: a.methodId ?? "", currency: currencyOf(a), mode: "rename" });
      return;
    }
    const work =
      action === "delete"
        ? () => accountApi.archive(a)
        : () => (a.isDefault ? accountApi.unsetDefault(a) : accountApi.setDefault(a));
    void runAction(work, {
      success: t(action === "delete" ? "account.toast.deleteSuccess" : "account.toast.setSuccess"),
      then: () => {
        if (action === "delete") setSelected((s) => (s === a.id ? "" : s));
        loadAccounts();
      },
    });
  };

  const saveForm = () => {
    if (!form) return;
    if (form.name.trim() === "") {
      toast.error(t("account.toast.nameRequired"));
      return;
    }
    void runAction(
      () =>
        form.id
          ? accountApi.rename(form.id, form.name, form.methodId)
          : accountApi.add(form.name, form.methodId, form.currency),
      {
        success: t(form.id ? "account.toast.modifySuccess" : "account.toast.addSuccess"),
        then: () => {
          setForm(null);
          loadAccounts();
        },
      },
    );
  };

  const totals = totalsByCurrency(accounts, (a) => a.balance);
  const selectedAccount = accounts.find((a) => a.id === selected);
  const selectedCurrency = selectedAccount ? currencyOf(selectedAccount) : undefined;

  return (
    <div className="p-4">
      <PageHeader
        title={t("account.title")}
        description={t("account.description")}
        actions={
          <>
            <Button variant="flat" onPress={() => setOrderOpen(true)}>
              {t("account.actions.payMethodOrder")}
            </Button>
            <Button variant="flat" onPress={() => setFeeOpen(true)}>
              {t("account.actions.feeProjectManage")}
            </Button>
          </>
        }
      />
      <div className="mb-2 flex items-center justify-between">
        <h2 className="text-lg font-semibold">{t("account.myAccounts")}</h2>
        <Button size="sm" variant="light" color="primary" onPress={() => setDeletedOpen(true)}>
          {t("account.viewDeleted")}
        </Button>
      </div>
      <AccountCards
        accounts={accounts}
        totals={totals}
        selected={selected}
        onSelect={setSelected}
        onAction={onAction}
        onAdd={() => setForm({ id: "", name: "", methodId: methods[0]?.id ?? "", currency: "CNY", mode: "create" })}
      />

      <AccountStatistics
        account={selected || undefined}
        accountCurrency={selectedCurrency}
        currencies={totals.map((l) => l.currency)}
        reloads={statsReloads}
      />

      <JournalSection
        mode="account"
        account={selected || undefined}
        currency={selectedCurrency}
        feeItems={feeItems}
        onChanged={afterChange}
      />

      <AccountFormDialog
        form={form}
        methods={methods}
        onChange={setForm}
        onClose={() => setForm(null)}
        onConfirm={saveForm}
      />
      <DeletedAccountsDialog
        open={deletedOpen}
        onClose={() => setDeletedOpen(false)}
        onRestored={() => {
          setDeletedOpen(false);
          loadAccounts();
        }}
      />
      <MethodOrderDialog
        open={orderOpen}
        onClose={() => setOrderOpen(false)}
        onSaved={() => {
          setOrderOpen(false);
          loadMethods();
          setSelected("");
          loadAccounts();
        }}
      />
      <FeeItemEditor
        open={feeOpen}
        onClose={() => setFeeOpen(false)}
        keep={onlyOwn}
        trimSent={false}
        onChanged={loadFeeItems}
        success={(text) => toast.success(text)}
        refuse={(text) => toast.error(text)}
        failure={(err) => toastFailure(err)}
        texts={{
          title: t("account.feeModal.title"),
          addFeeType: t("account.feeModal.addFeeType"),
          colName: t("account.feeModal.colName"),
          colActions: t("account.feeModal.colActions"),
          empty: t("account.feeModal.empty"),
          namePlaceholder: t("account.feeModal.feeNamePlaceholder"),
          nameAria: t("account.feeModal.feeNameAria"),
          save: t("common.save"),
          cancel: t("common.cancel"),
          edit: t("common.edit"),
          delete: t("common.delete"),
          close: t("common.close"),
          unsavedRecord: t("account.toast.unsavedRecord"),
          feeProjectRequired: t("account.toast.feeProjectRequired"),
          modifySuccess: t("account.toast.modifySuccess"),
          addSuccess: t("account.toast.addSuccess"),
          deleteSuccess: t("account.toast.deleteSuccess"),
        }}
      />
    </div>
  );
}
