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
  Tab,
  Tabs,
} from "@heroui/react";
import { useCallback, useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { formatMoney } from "../../core/api";
import { SELECTED_ACCOUNT_BACKGROUND } from "../../core/theme/fixedColors";
import { toast } from "../../core/toast/toast";
import { PageHeader } from "../../core/ui/PageHeader";
import { accountApi, journalApi, type FeeItem, type FundAccount, type PaymentMethod } from "./api";
import { LineChart, PieChart, type Bucket } from "./Charts";
import { FeeItemEditor } from "./FeeItemEditor";
import { FundsDialog, LoadingRow, PlainTable } from "./FundsUi";
import { JournalSection } from "./JournalSection";
import { attempt, toastError, useKeyedLoad } from "./loaders";
import { lenient, sumLenient } from "./rules";

const onlyOwn = (i: FeeItem) => i.issys === false;

function currentYear(): string {
  return String(new Date().getFullYear());
}
function currentMonth(): string {
  const d = new Date();
  return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, "0")}`;
}

export function AccountPage() {
  const { t } = useTranslation("funds");
  const [methods, setMethods] = useState<PaymentMethod[]>([]);
  const [accounts, setAccounts] = useState<FundAccount[]>([]);
  const [feeItems, setFeeItems] = useState<FeeItem[]>([]);
  const [selected, setSelected] = useState("");
  const [form, setForm] = useState<{ id: string; name: string; paymeth: string; mode: "create" | "rename" } | null>(
    null,
  );
  const [deletedOpen, setDeletedOpen] = useState(false);
  const [orderOpen, setOrderOpen] = useState(false);
  const [feeOpen, setFeeOpen] = useState(false);
  const [view, setView] = useState<"year" | "month">("year");
  const [period, setPeriod] = useState(currentYear());
  const [tiles, setTiles] = useState({ insum: 0, outsum: 0 });
  const [buckets, setBuckets] = useState<Bucket[]>([]);
  const [slices, setSlices] = useState<{ name: string; value: number }[]>([]);
  const statsSeq = useRef(0);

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

  const loadStats = useCallback(() => {
    const mine = ++statsSeq.current;
    const acc = selected || undefined;
    const [year, month] = view === "year" ? [period, undefined] : period.split("-");
    const query = { acc, year, month };
    journalApi.outinsum(acc).then(
      (r) => {
        if (mine !== statsSeq.current) return;
        const o = (r ?? {}) as { insum?: unknown; outsum?: unknown };
        setTiles({ insum: lenient(o.insum), outsum: lenient(o.outsum) });
      },
      () => mine === statsSeq.current && setTiles({ insum: 0, outsum: 0 }),
    );
    journalApi.lineData(query).then(
      (r) => {
        if (mine !== statsSeq.current) return;
        const data =
          r && typeof r === "object" && !Array.isArray(r)
            ? (r as Record<string, { rec?: unknown; pay?: unknown }>)
            : {};
        setBuckets(
          Object.entries(data).map(([k, v]) => ({
            label: t(view === "year" ? "account.bucketMonth" : "account.bucketDay", { n: k }),
            rec: lenient(v?.rec),
            pay: lenient(v?.pay),
          })),
        );
      },
      () => mine === statsSeq.current && setBuckets([]),
    );
    journalApi.pieData(query).then(
      (r) => {
        if (mine !== statsSeq.current) return;
        const list = Array.isArray(r) ? (r as { name?: unknown; pay?: unknown }[]) : [];
        setSlices(list.map((s) => ({ name: String(s.name ?? ""), value: lenient(s.pay) })));
      },
      () => mine === statsSeq.current && setSlices([]),
    );
  }, [selected, view, period, t]);

  useEffect(() => {
    loadStats();
  }, [loadStats]);

  const afterChange = () => {
    loadStats();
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
      () => (form.id ? accountApi.rename(form.id, form.name, form.paymeth) : accountApi.add(form.name, form.paymeth)),
      t(form.id ? "account.toast.modifySuccess" : "account.toast.addSuccess"),
      () => {
        setForm(null);
        loadAccounts();
      },
    );
  };

  const total = sumLenient(accounts.map((a) => a.balance));
  const cards: FundAccount[] = [{ id: "", balance: total }, ...accounts];
  const pieTotal = slices.reduce((s, x) => s + x.value, 0);
  const years = Array.from({ length: 6 }, (_, i) => String(new Date().getFullYear() - i));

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
              style={isSelected ? { background: SELECTED_ACCOUNT_BACKGROUND } : undefined}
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
              <div
                className={`mt-2 text-xl font-bold ${!isSelected && lenient(balance) > 0 ? "text-success" : ""}`}
                data-testid="account-balance"
              >
                ￥{formatMoney(balance)}
              </div>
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
                          setForm({ id: a.id, name: a.name ?? "", paymeth: a.paymeth ?? "", mode: "rename" });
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
          onClick={() => setForm({ id: "", name: "", paymeth: methods[0]?.id ?? "", mode: "create" })}
          className="flex min-h-[120px] flex-col items-center justify-center rounded-large border border-dashed border-default-300 text-default-500"
        >
          <span className="text-2xl">＋</span>
          <span>{t("account.addAccount")}</span>
        </button>
      </div>

      <section className="mb-6 rounded-large border border-default-200 p-4">
        <div className="mb-3 flex flex-wrap items-center justify-between gap-2">
          <h2 className="text-lg font-semibold">{t("account.statistics")}</h2>
          <div className="flex items-center gap-2">
            <Tabs
              size="sm"
              selectedKey={view}
              onSelectionChange={(k) => {
                const v = k === "month" ? "month" : "year";
                setView(v);
                setPeriod(v === "year" ? currentYear() : currentMonth());
              }}
            >
              <Tab key="year" title={t("account.tabYear")} />
              <Tab key="month" title={t("account.tabMonth")} />
            </Tabs>
            {view === "year" ? (
              <select
                aria-label={t("account.selectPeriod")}
                className="rounded-medium border border-default-200 bg-content1 px-2 py-1 text-sm"
                value={period}
                onChange={(e) => setPeriod(e.target.value)}
              >
                {years.map((y) => (
                  <option key={y} value={y}>
                    {y}
                  </option>
                ))}
              </select>
            ) : (
              <Input
                size="sm"
                type="month"
                className="w-40"
                aria-label={t("account.selectPeriod")}
                value={period}
                onValueChange={(v) => v && setPeriod(v)}
              />
            )}
          </div>
        </div>
        <div className="mb-4 grid grid-cols-2 gap-3">
          {(
            [
              ["account.monthExpense", "month-expense", tiles.outsum],
              ["account.monthIncome", "month-income", tiles.insum],
            ] as const
          ).map(([label, testId, value]) => (
            <div key={testId} className="rounded-medium bg-default-100 p-3">
              <div className="text-xs text-default-500">{t(label)}</div>
              <div className="text-lg font-semibold" data-testid={testId}>
                {formatMoney(value)}
              </div>
            </div>
          ))}
        </div>
        <div className="grid gap-4 lg:grid-cols-[2fr_1fr]">
          <div>
            <div className="mb-1 flex gap-4 text-xs">
              <span className="flex items-center gap-1">
                <span className="inline-block h-2 w-2 rounded-full bg-success" />
                {t("account.income")}
              </span>
              <span className="flex items-center gap-1">
                <span className="inline-block h-2 w-2 rounded-full bg-danger" />
                {t("account.expense")}
              </span>
            </div>
            <LineChart buckets={buckets} empty={t("account.noData")} ariaLabel={t("account.statistics")} />
          </div>
          <div>
            <div className="mb-1 text-sm font-medium">{t("account.expenseItems")}</div>
            <div className="mb-2 text-xs text-default-500">
              {t("account.totalAmount")}: <span className="font-semibold text-foreground">{formatMoney(pieTotal)}</span>
            </div>
            <PieChart slices={slices} empty={t("account.noExpenseItems")} ariaLabel={t("account.expenseItems")} />
          </div>
        </div>
      </section>

      <JournalSection mode="account" account={selected || undefined} feeItems={feeItems} onChanged={afterChange} />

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
