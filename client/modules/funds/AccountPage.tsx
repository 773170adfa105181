/** "/funds/account": fund account cards, their statistics and journal, and three administration dialogs. */
import {
  Button,
  Chip,
  Dropdown,
  DropdownItem,
  DropdownMenu,
  DropdownTrigger,
  Input,
  Radio,
  RadioGroup,
  Select,
  SelectItem,
} from "@heroui/react";
import { useCallback, useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { formatMoney } from "../../core/api";
import { CURRENCY_PREFIX } from "../../core/api/format";
import { toast } from "../../core/toast/toast";
import { PageHeader } from "../../core/ui/PageHeader";
import { accountApi, type FeeItem, type FundAccount, type PaymentMethod } from "./api";
import { AccountStatistics } from "./components/AccountStatistics";
import { FeeItemEditor } from "./FeeItemEditor";
import { FundsDialog, LoadingRow, PlainTable } from "./FundsUi";
import { JournalSection } from "./JournalSection";
import { attempt, firstKey, toastError, useKeyedLoad } from "./loaders";
import { ACCOUNT_CURRENCIES, currencyOf, lenient, totalsByCurrency } from "./rules";

const onlyOwn = (i: FeeItem) => i.issys === false;

interface AccountForm {
  id: string;
  name: string;
  paymeth: string;
  /** Chosen when the account is created; a rename keeps it. */
  currency: string;
  mode: "create" | "rename";
}

export function AccountPage() {
  const { t } = useTranslation("funds");
  const [methods, setMethods] = useState<PaymentMethod[]>([]);
  const [accounts, setAccounts] = useState<FundAccount[]>([]);
  const [feeItems, setFeeItems] = useState<FeeItem[]>([]);
  const [selected, setSelected] = useState("");
  const [form, setForm] = useState<AccountForm | null>(null);
  const [deletedOpen, setDeletedOpen] = useState(false);
  const [orderOpen, setOrderOpen] = useState(false);
  const [feeOpen, setFeeOpen] = useState(false);
  const [statsReloads, setStatsReloads] = useState(0);

  const loadMethods = useCallback(() => {
    accountApi.methods().then(setMethods, toastError);
  }, []);
  const loadAccounts = useCallback(() => {
    accountApi.accounts().then(setAccounts, toastError);
  }, []);
  const loadFeeItems = useCallback(() => {
    accountApi.accountFeeItems().then(setFeeItems, toastError);
  }, []);

  useEffect(() => {
    loadMethods();
    loadAccounts();
    loadFeeItems();
  }, [loadMethods, loadAccounts, loadFeeItems]);

  const afterChange = () => {
    setStatsReloads((n) => n + 1);
    loadAccounts();
  };

  const act = (call: () => Promise<unknown>, success: string, after?: () => void) =>
    attempt(call, success, () => {
      after?.();
      loadAccounts();
    });

  const saveForm = async () => {
    if (!form) return;
    if (form.name.trim() === "") {
      toast.error(t("account.toast.nameRequired"));
      return;
    }
    await attempt(
      () =>
        form.id
          ? accountApi.rename(form.id, form.name, form.paymeth)
          : accountApi.add(form.name, form.paymeth, form.currency),
      t(form.id ? "account.toast.modifySuccess" : "account.toast.addSuccess"),
      () => {
        setForm(null);
        loadAccounts();
      },
    );
  };

  const totals = totalsByCurrency(accounts, (a) => a.balance);
  const cards: FundAccount[] = [{ id: "" }, ...accounts];
  const selectedAccount = accounts.find((a) => a.id === selected);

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
      <div className="mb-6 grid grid-cols-[repeat(auto-fill,minmax(220px,1fr))] gap-3" data-testid="account-cards">
        {cards.map((a) => {
          const isSelected = a.id === selected;
          const balance = a.balance ?? 0;
          return (
            <div
              key={a.id || "__total__"}
              role="button"
              tabIndex={0}
              data-testid="account-card"
              data-account-name={a.id ? a.name : ""}
              aria-pressed={isSelected}
              onClick={() => setSelected(a.id)}
              onKeyDown={(e) => {
                if (e.key === "Enter" || e.key === " ") setSelected(a.id);
              }}
              className={`relative cursor-pointer rounded-large border p-4 shadow-sm ${
                isSelected ? "border-transparent text-white" : "border-default-200 bg-content1"
              }`}
              style={isSelected ? { background: "linear-gradient(135deg, #475569, #1E293B)" } : undefined}
            >
              <div className="flex items-center gap-2 pr-8">
                <span className="font-semibold">
                  {a.id ? a.paymethName || t("account.accountFallback") : t("account.totalAccount")}
                </span>
                {a.isdefault ? (
                  <Chip size="sm" color="danger" variant="solid">
                    {t("account.defaultChip")}
                  </Chip>
                ) : null}
              </div>
              {a.name ? (
                <div className={`text-sm ${isSelected ? "text-white/80" : "text-default-500"}`}>{a.name}</div>
              ) : null}
              {a.id ? (
                <div
                  className={`mt-2 text-xl font-bold ${!isSelected && lenient(balance) > 0 ? "text-success" : ""}`}
                  data-testid="account-balance"
                  data-currency={currencyOf(a)}
                >
                  {formatMoney(balance, currencyOf(a))}
                </div>
              ) : (
                <TotalLines totals={totals} selected={isSelected} />
              )}
              <div className={`text-xs ${isSelected ? "text-white/70" : "text-default-400"}`}>
                {t("account.accountAsset")}
              </div>
              {a.id ? (
                <div className="absolute right-2 top-2" onClick={(e) => e.stopPropagation()}>
                  <Dropdown>
                    <DropdownTrigger>
                      <Button
                        size="sm"
                        isIconOnly
                        variant="light"
                        aria-label={t("account.menu.label")}
                        className={isSelected ? "text-white" : undefined}
                      >
                        ⋯
                      </Button>
                    </DropdownTrigger>
                    <DropdownMenu
                      aria-label={t("account.menu.label")}
                      onAction={(key) => {
                        if (key === "default")
                          void act(
                            () => (a.isdefault ? accountApi.unsetDefault(a) : accountApi.setDefault(a)),
                            t("account.toast.setSuccess"),
                          );
                        if (key === "rename")
                          setForm({
                            id: a.id,
                            name: a.name ?? "",
                            paymeth: a.paymeth ?? "",
                            currency: currencyOf(a),
                            mode: "rename",
                          });
                        if (key === "delete")
                          void act(
                            () => accountApi.archive(a),
                            t("account.toast.deleteSuccess"),
                            () => setSelected((s) => (s === a.id ? "" : s)),
                          );
                      }}
                    >
                      <DropdownItem key="default">
                        {a.isdefault ? t("account.menu.cancelDefault") : t("account.menu.setDefault")}
                      </DropdownItem>
                      <DropdownItem key="rename">{t("account.menu.rename")}</DropdownItem>
                      <DropdownItem key="delete" className="text-danger" color="danger">
                        {t("account.menu.delete")}
                      </DropdownItem>
                    </DropdownMenu>
                  </Dropdown>
                </div>
              ) : null}
            </div>
          );
        })}
        <button
          type="button"
          data-testid="add-account"
          onClick={() => setForm({ id: "", name: "", paymeth: methods[0]?.id ?? "", currency: "CNY", mode: "create" })}
          className="flex min-h-[120px] flex-col items-center justify-center rounded-large border border-dashed border-default-300 text-default-500"
        >
          <span className="text-2xl">＋</span>
          <span>{t("account.addAccount")}</span>
        </button>
      </div>

      <AccountStatistics
        account={selected || undefined}
        accountCurrency={selectedAccount ? currencyOf(selectedAccount) : undefined}
        currencies={totals.map((l) => l.currency)}
        reloads={statsReloads}
      />

      <JournalSection
        mode="account"
        account={selected || undefined}
        currency={selectedAccount ? currencyOf(selectedAccount) : undefined}
        feeItems={feeItems}
        onChanged={afterChange}
      />

      <FundsDialog
        isOpen={form !== null}
        onClose={() => setForm(null)}
        title={form?.mode === "rename" ? t("account.editModal.renameTitle") : t("account.editModal.createTitle")}
        confirm={{ text: t("common.confirm"), cancel: t("common.cancel"), onPress: () => void saveForm() }}
      >
        <Input
          isRequired
          label={t("account.editModal.name")}
          value={form?.name ?? ""}
          onValueChange={(v) => form && setForm({ ...form, name: v })}
        />
        {form?.mode === "create" ? (
          <Select
            label={t("account.editModal.currency")}
            selectedKeys={[form.currency]}
            disallowEmptySelection
            onSelectionChange={(keys) => setForm({ ...form, currency: firstKey(keys, "CNY") })}
            data-testid="account-currency"
          >
            {ACCOUNT_CURRENCIES.map((c) => (
              <SelectItem key={c} textValue={c}>
                {currencyLabel(c)}
              </SelectItem>
            ))}
          </Select>
        ) : null}
        {form?.mode === "create" ? (
          <RadioGroup
            label={t("account.editModal.accountType")}
            value={form.paymeth}
            onValueChange={(v) => setForm({ ...form, paymeth: v })}
          >
            {methods.map((m) => (
              <Radio key={m.id} value={m.id}>
                {m.name}
              </Radio>
            ))}
          </RadioGroup>
        ) : null}
      </FundsDialog>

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
        failure={(err) => toastError(err)}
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

/** "USD ($)": a currency's code with its symbol, where it has one of its own. */
function currencyLabel(code: string): string {
  const symbol = CURRENCY_PREFIX[code];
  return symbol ? `${code} (${symbol})` : code;
}

/** The total card's balances: one line per currency, never added across currencies. */
function TotalLines({ totals, selected }: { totals: { currency: string; amount: string }[]; selected: boolean }) {
  const lines = totals.length > 0 ? totals : [{ currency: "CNY", amount: "0" }];
  return (
    <div className="mt-2 flex flex-col" data-testid="account-balance">
      {lines.map((l) => (
        <div
          key={l.currency}
          className={`${lines.length > 1 ? "text-base" : "text-xl"} font-bold ${
            !selected && lenient(l.amount) > 0 ? "text-success" : ""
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

function DeletedAccountsDialog({
  open,
  onClose,
  onRestored,
}: {
  open: boolean;
  onClose: () => void;
  onRestored: () => void;
}) {
  const { t } = useTranslation("funds");
  const [rows, , loading] = useKeyedLoad(open, accountApi.archived, [], toastError);
  const restore = (id: string) => attempt(() => accountApi.restore(id), t("account.toast.recoverSuccess"), onRestored);
  return (
    <FundsDialog
      isOpen={open}
      onClose={onClose}
      size="lg"
      title={t("account.deletedModal.title")}
      close={t("common.close")}
    >
      {loading ? (
        <LoadingRow />
      ) : rows.length === 0 ? (
        <p className="text-sm text-default-500">{t("account.deletedModal.empty")}</p>
      ) : (
        <PlainTable
          rows={rows}
          rowKey={(r) => r.id}
          columns={[
            { head: t("account.deletedModal.colType"), cell: (r) => r.paymethName || "—" },
            { head: t("account.deletedModal.colName"), cell: (r) => r.name },
            {
              head: t("account.deletedModal.colActions"),
              end: true,
              cell: (r) => (
                <Button size="sm" variant="light" color="primary" onPress={() => void restore(r.id)}>
                  {t("account.deletedModal.recover")}
                </Button>
              ),
            },
          ]}
        />
      )}
    </FundsDialog>
  );
}

function MethodOrderDialog({ open, onClose, onSaved }: { open: boolean; onClose: () => void; onSaved: () => void }) {
  const { t } = useTranslation("funds");
  const [rows, setRows] = useState<PaymentMethod[]>([]);
  useEffect(() => {
    if (!open) return;
    accountApi.methods().then((list) => setRows(list.map((m, i) => ({ ...m, findex: i + 1 }))), toastError);
  }, [open]);
  const move = (i: number, by: -1 | 1) => {
    const next = [...rows];
    [next[i], next[i + by]] = [next[i + by], next[i]];
    setRows(next.map((m, k) => ({ ...m, findex: k + 1 })));
  };
  const save = () => attempt(() => accountApi.saveMethodOrder(rows), t("account.toast.saveSuccess"), onSaved);
  return (
    <FundsDialog
      isOpen={open}
      onClose={onClose}
      title={t("account.payIdxModal.title")}
      confirm={{ text: t("common.save"), cancel: t("common.cancel"), onPress: () => void save() }}
    >
      <PlainTable
        rows={rows}
        rowKey={(m) => m.id}
        columns={[
          { head: t("account.payIdxModal.payMethod"), cell: (m) => m.name },
          { head: t("account.payIdxModal.order"), cell: (m) => m.findex },
          {
            head: null,
            end: true,
            cell: (_, i) => (
              <>
                <Button size="sm" variant="light" isDisabled={i === 0} onPress={() => move(i, -1)}>
                  {t("account.payIdxModal.moveUp")}
                </Button>
                <Button size="sm" variant="light" isDisabled={i === rows.length - 1} onPress={() => move(i, 1)}>
                  {t("account.payIdxModal.moveDown")}
                </Button>
              </>
            ),
          },
        ]}
      />
    </FundsDialog>
  );
}
