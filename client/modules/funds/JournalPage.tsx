/** "/funds/journal": the cash book over all accounts or one. */
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { Picker } from "../../core/pickers/Picker";
import { PageHeader } from "../../core/ui/PageHeader";
import { accountApi, type FeeItem, type FundAccount } from "./api";
import { failWith } from "../../core/actions/actions";
import { JournalSection } from "./components/JournalSection";
import { currencyOf } from "./rules";

export function JournalPage() {
  const { t } = useTranslation("funds");
  const [account, setAccount] = useState<string | undefined>();
  const [feeItems, setFeeItems] = useState<FeeItem[]>([]);
  const [accounts, setAccounts] = useState<FundAccount[]>([]);

  useEffect(() => {
    accountApi.feeItems().then(setFeeItems, failWith());
    // Only for the selected account's currency; the picker lists the accounts itself.
    accountApi.accounts().then(setAccounts, failWith());
  }, []);
  const selected = accounts.find((a) => a.id === account);

  return (
    <div className="p-4">
      <JournalSection
        mode="journal"
        account={account}
        currency={selected ? currencyOf(selected) : undefined}
        feeItems={feeItems}
        header={(actions) => (
          <PageHeader title={t("journal.title")} description={t("journal.description")} actions={actions} />
        )}
        accountFilter={
          <div className="w-56">
            <Picker
              kind="account"
              size="sm"
              placeholder={t("common.filters.account")}
              value={account ?? null}
              onChange={(id) => setAccount(id || undefined)}
            />
          </div>
        }
      />
    </div>
  );
}
