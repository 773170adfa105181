/** The account cards: the total card (one line per currency), one card per account, and the add card. */
import { Button, Chip, Dropdown, DropdownItem, DropdownMenu, DropdownTrigger } from "@heroui/react";
import { useTranslation } from "react-i18next";
import { formatMoney } from "../../../core/api";
import { compareMoney, toCents } from "../../../core/money/money";
import type { FundAccount } from "../api";
import { currencyOf, type CurrencyTotal } from "../rules";
import { SELECTED_ACCOUNT_BACKGROUND } from "../../../core/theme/fixedColors";

export type AccountAction = "toggleDefault" | "rename" | "delete";

/** The selected card is drawn inverted on a dark slate gradient. */

const positive = (amount: unknown) => compareMoney(toCents(amount), 0n) > 0;

export function AccountCards({
  accounts,
  totals,
  selected,
  onSelect,
  onAction,
  onAdd,
}: {
  accounts: FundAccount[];
  /** The balances of all accounts, one sum per currency. */
  totals: CurrencyTotal[];
  /** The selected account's id; "" for the total card. */
  selected: string;
  onSelect: (id: string) => void;
  onAction: (account: FundAccount, action: AccountAction) => void;
  onAdd: () => void;
}) {
  const { t } = useTranslation("funds");
  const cards: (FundAccount | undefined)[] = [undefined, ...accounts];
  return (
    <div className="mb-6 grid grid-cols-[repeat(auto-fill,minmax(220px,1fr))] gap-3" data-testid="account-cards">
      {cards.map((a) => {
        const id = a?.id ?? "";
        const isSelected = id === selected;
        return (
          <div
            key={id || "__total__"}
            role="button"
            tabIndex={0}
            data-testid="account-card"
            data-account-name={a?.name ?? ""}
            aria-pressed={isSelected}
            onClick={() => onSelect(id)}
            onKeyDown={(e) => {
              if (e.key === "Enter" || e.key === " ") onSelect(id);
            }}
            className={`relative cursor-pointer rounded-large border p-4 shadow-sm ${
              isSelected ? "border-transparent text-white" : "border-default-200 bg-content1"
            }`}
            style={isSelected ? { background: SELECTED_ACCOUNT_BACKGROUND } : undefined}
          >
            <div className="flex items-center gap-2 pr-8">
              <span className="font-semibold">
                {a ? a.methodName || t("account.accountFallback") : t("account.totalAccount")}
              </span>
              {a?.isDefault ? (
                <Chip size="sm" color="danger" variant="solid">
                  {t("account.defaultChip")}
                </Chip>
              ) : null}
            </div>
            {a?.name ? (
              <div className={`text-sm ${isSelected ? "text-white/80" : "text-default-500"}`}>{a.name}</div>
            ) : null}
            {a ? (
              <div
                className={`mt-2 text-xl font-bold ${!isSelected && positive(a.balance) ? "text-success" : ""}`}
                data-testid="account-balance"
                data-currency={currencyOf(a)}
              >
                {formatMoney(a.balance ?? 0, currencyOf(a))}
              </div>
            ) : (
              <TotalLines totals={totals} selected={isSelected} />
            )}
            <div className={`text-xs ${isSelected ? "text-white/70" : "text-default-400"}`}>
              {t("account.accountAsset")}
            </div>
            {a ? <AccountMenu account={a} selected={isSelected} onAction={onAction} /> : null}
          </div>
        );
      })}
      <button
        type="button"
        data-testid="add-account"
        onClick={onAdd}
        className="flex min-h-[120px] flex-col items-center justify-center rounded-large border border-dashed border-default-300 text-default-500"
      >
        <span className="text-2xl">＋</span>
        <span>{t("account.addAccount")}</span>
      </button>
    </div>
  );
}

/** The total card's balances: one line per currency, never added across currencies. */
function TotalLines({ totals, selected }: { totals: CurrencyTotal[]; selected: boolean }) {
  const lines: CurrencyTotal[] = totals.length > 0 ? totals : [{ currency: "CNY", amount: 0n }];
  return (
    <div className="mt-2 flex flex-col" data-testid="account-balance">
      {lines.map((l) => (
        <div
          key={l.currency}
          className={`${lines.length > 1 ? "text-base" : "text-xl"} font-bold ${
            !selected && positive(l.amount) ? "text-success" : ""
          }`}
          data-testid="total-line"
          data-currency={l.currency}
        >
          {formatMoney(l.amount, l.currency)}
        </div>
      ))}
    </div>
  );
}

function AccountMenu({
  account,
  selected,
  onAction,
}: {
  account: FundAccount;
  selected: boolean;
  onAction: (account: FundAccount, action: AccountAction) => void;
}) {
  const { t } = useTranslation("funds");
  return (
    <div className="absolute right-2 top-2" onClick={(e) => e.stopPropagation()}>
      <Dropdown>
        <DropdownTrigger>
          <Button
            size="sm"
            isIconOnly
            variant="light"
            aria-label={t("account.menu.label")}
            className={selected ? "text-white" : undefined}
          >
            ⋯
          </Button>
        </DropdownTrigger>
        <DropdownMenu aria-label={t("account.menu.label")} onAction={(key) => onAction(account, key as AccountAction)}>
          <DropdownItem key="toggleDefault">
            {account.isDefault ? t("account.menu.cancelDefault") : t("account.menu.setDefault")}
          </DropdownItem>
          <DropdownItem key="rename">{t("account.menu.rename")}</DropdownItem>
          <DropdownItem key="delete" className="text-danger" color="danger">
            {t("account.menu.delete")}
          </DropdownItem>
        </DropdownMenu>
      </Dropdown>
    </div>
  );
}
