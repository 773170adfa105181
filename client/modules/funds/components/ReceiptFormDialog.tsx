/** A new receipt, or a pending one edited; the receiving account decides the currency. */
import { Input, Select, SelectItem } from "@heroui/react";
import { useTranslation } from "react-i18next";
import { firstKey } from "../../../core/ui/FilterBar";
import { FormDialog } from "../../../core/ui/FormDialog";
import type { FundAccount } from "../api";
import { ACCOUNT_CURRENCIES, currencyOf, RECEIPT_SOURCES } from "../rules";

/** The form as typed: the amount is text until it is saved. */
export interface ReceiptForm {
  /** Set when editing. */
  id?: string;
  accountId: string;
  amount: string;
  currency: string;
  receiptDate: string;
  source: string;
  shopId: string;
  settlementId: string;
  remark: string;
}

export const EMPTY_RECEIPT: ReceiptForm = {
  accountId: "",
  amount: "",
  currency: "CNY",
  receiptDate: "",
  source: "other",
  shopId: "",
  settlementId: "",
  remark: "",
};

const accountLabel = (a: FundAccount) => `${a.name ?? a.id} · ${currencyOf(a)}`;

export function ReceiptFormDialog({
  form,
  accounts,
  onChange,
  onClose,
  onConfirm,
}: {
  form: ReceiptForm | null;
  accounts: FundAccount[];
  onChange: (form: ReceiptForm) => void;
  onClose: () => void;
  onConfirm: () => void;
}) {
  const { t } = useTranslation("funds");
  const text = (key: "shopId" | "settlementId" | "remark", label: string) =>
    form ? <Input label={label} value={form[key]} onValueChange={(v) => onChange({ ...form, [key]: v })} /> : null;
  return (
    <FormDialog
      isOpen={form !== null}
      onClose={onClose}
      size="lg"
      title={form?.id ? t("receipt.form.editTitle") : t("receipt.form.createTitle")}
      confirmLabel={t("common.confirm")}
      cancelLabel={t("common.cancel")}
      onConfirm={onConfirm}
    >
      {form ? (
        <div className="grid grid-cols-2 gap-3">
          <Select
            label={t("receipt.form.account")}
            selectedKeys={form.accountId ? [form.accountId] : []}
            onSelectionChange={(k) => {
              // A receipt is booked in its account's currency: the account decides it.
              const account = accounts.find((a) => a.id === firstKey(k));
              onChange({
                ...form,
                accountId: account?.id ?? "",
                currency: account ? currencyOf(account) : form.currency,
              });
            }}
          >
            {accounts.map((a) => (
              <SelectItem key={a.id} textValue={accountLabel(a)}>
                {accountLabel(a)}
              </SelectItem>
            ))}
          </Select>
          <Input
            type="number"
            label={t("receipt.form.amount")}
            value={form.amount}
            onValueChange={(v) => onChange({ ...form, amount: v })}
          />
          <Select
            label={t("receipt.form.currency")}
            selectedKeys={[form.currency]}
            disallowEmptySelection
            onSelectionChange={(k) => onChange({ ...form, currency: firstKey(k, "CNY") })}
          >
            {ACCOUNT_CURRENCIES.map((c) => (
              <SelectItem key={c}>{c}</SelectItem>
            ))}
          </Select>
          <Input
            type="date"
            label={t("receipt.form.receiptDate")}
            placeholder=" "
            value={form.receiptDate}
            onValueChange={(v) => onChange({ ...form, receiptDate: v })}
          />
          <Select
            label={t("receipt.form.source")}
            selectedKeys={[form.source]}
            disallowEmptySelection
            onSelectionChange={(k) => onChange({ ...form, source: firstKey(k, "other") })}
          >
            {RECEIPT_SOURCES.map(([v, key]) => (
              <SelectItem key={v}>{t(`receipt.source.${key}`)}</SelectItem>
            ))}
          </Select>
          {text("shopId", t("receipt.form.shop"))}
          {text("settlementId", t("receipt.form.settlementId"))}
          {text("remark", t("receipt.form.remark"))}
        </div>
      ) : null}
    </FormDialog>
  );
}
