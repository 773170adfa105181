/** Adding an account (name, currency, payment method) or renaming one. */
import { Input, Radio, RadioGroup, Select, SelectItem } from "@heroui/react";
import { useTranslation } from "react-i18next";
import { CURRENCY_PREFIX } from "../../../core/api/format";
import { firstKey } from "../../../core/ui/FilterBar";
import { FormDialog } from "../../../core/ui/FormDialog";
import type { PaymentMethod } from "../api";
import { ACCOUNT_CURRENCIES } from "../rules";

export interface AccountForm {
  /** Empty for a new account. */
  id: string;
  name: string;
  methodId: string;
  /** Chosen when the account is created; a rename keeps it. */
  currency: string;
  mode: "create" | "rename";
}

/** "USD ($)": a currency's code with its symbol, where it has one of its own. */
function currencyLabel(code: string): string {
  const symbol = CURRENCY_PREFIX[code];
  return symbol ? `${code} (${symbol})` : code;
}

export function AccountFormDialog({
  form,
  methods,
  onChange,
  onClose,
  onConfirm,
}: {
  form: AccountForm | null;
  methods: PaymentMethod[];
  onChange: (form: AccountForm) => void;
  onClose: () => void;
  onConfirm: () => void;
}) {
  const { t } = useTranslation("funds");
  return (
    <FormDialog
      isOpen={form !== null}
      onClose={onClose}
      title={form?.mode === "rename" ? t("account.editModal.renameTitle") : t("account.editModal.createTitle")}
      confirmLabel={t("common.confirm")}
      cancelLabel={t("common.cancel")}
      onConfirm={onConfirm}
    >
      <Input
        isRequired
        label={t("account.editModal.name")}
        value={form?.name ?? ""}
        onValueChange={(v) => form && onChange({ ...form, name: v })}
      />
      {form?.mode === "create" ? (
        <>
          <Select
            label={t("account.editModal.currency")}
            selectedKeys={[form.currency]}
            disallowEmptySelection
            onSelectionChange={(keys) => onChange({ ...form, currency: firstKey(keys, "CNY") })}
            data-testid="account-currency"
          >
            {ACCOUNT_CURRENCIES.map((c) => (
              <SelectItem key={c} textValue={currencyLabel(c)}>
                {currencyLabel(c)}
              </SelectItem>
            ))}
          </Select>
          <RadioGroup
            label={t("account.editModal.accountType")}
            value={form.methodId}
            onValueChange={(v) => onChange({ ...form, methodId: v })}
          >
            {methods.map((m) => (
              <Radio key={m.id} value={m.id}>
                {m.name}
              </Radio>
            ))}
          </RadioGroup>
        </>
      ) : null}
    </FormDialog>
  );
}
