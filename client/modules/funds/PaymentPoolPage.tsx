/** "/funds/payment-pool": approved, unpaid payment requests grouped by supplier. */
import { Button, Chip, Input, Spinner } from "@heroui/react";
import { useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { formatDateTime, formatMoney } from "../../core/api";
import { toastFailure } from "../../core/actions/actions";
import { useTabs } from "../../core/shell/TabsContext";
import { PageHeader } from "../../core/ui/PageHeader";
import { paymentPoolApi, type PaymentPool } from "./api";
import { PlainTable } from "./components/PlainTable";

/** The pool's amounts are CNY. */
const POOL_CURRENCY = "CNY";

export function PaymentPoolPage() {
  const { t } = useTranslation("funds");
  const tabs = useTabs();
  const [search, setSearch] = useState("");
  const [pool, setPool] = useState<PaymentPool | null>(null);
  const [loading, setLoading] = useState(false);
  const [open, setOpen] = useState<Record<string, boolean>>({});
  const seq = useRef(0);

  useEffect(() => {
    const mine = ++seq.current;
    setLoading(true);
    paymentPoolApi.list(search).then(
      (r) => {
        if (mine !== seq.current) return;
        setPool(r);
        setLoading(false);
      },
      (err: unknown) => {
        if (mine !== seq.current) return;
        toastFailure(err);
        setPool(null);
        setLoading(false);
      },
    );
  }, [search]);

  const groups = pool?.groups ?? [];
  return (
    <div className="p-4">
      <PageHeader
        title={t("paymentPool.title")}
        description={t("paymentPool.description")}
        actions={
          <Button color="primary" variant="flat" onPress={() => tabs.openTab("/funds/payment-request")}>
            {t("paymentPool.goPaymentRequest")}
          </Button>
        }
      />
      <div className="mb-4 grid grid-cols-3 gap-3">
        {[
          [t("paymentPool.summary.count"), String(pool?.count ?? 0)],
          [t("paymentPool.summary.amount"), formatMoney(pool?.amount ?? 0, POOL_CURRENCY)],
          [t("paymentPool.summary.suppliers"), String(pool?.suppliers ?? 0)],
        ].map(([label, value]) => (
          <div key={label} className="rounded-large border border-default-200 p-3">
            <div className="text-xs text-default-500">{label}</div>
            <div className="text-xl font-semibold">{value}</div>
          </div>
        ))}
      </div>
      <Input
        className="mb-3 w-64"
        size="sm"
        isClearable
        aria-label={t("paymentPool.searchAria")}
        placeholder={t("paymentPool.searchPlaceholder")}
        value={search}
        onValueChange={setSearch}
      />
      {loading ? (
        <div className="flex justify-center p-6">
          <Spinner />
        </div>
      ) : groups.length === 0 ? (
        <p className="text-sm text-default-500">{t("paymentPool.empty")}</p>
      ) : (
        <div className="flex flex-col gap-2">
          {groups.map((g, gi) => {
            const key = g.key;
            const isOpen = open[key] === true;
            return (
              <div key={key + gi} className="rounded-large border border-default-200">
                <button
                  type="button"
                  className="flex w-full items-center gap-2 px-3 py-2 text-left"
                  onClick={() => setOpen({ ...open, [key]: !isOpen })}
                >
                  <Chip size="sm" variant="flat">
                    {t("paymentPool.supplierChip")}
                  </Chip>
                  <span className="font-medium">{g.supplierName || t("paymentPool.unassignedSupplier")}</span>
                  <span className="text-sm text-default-500">{t("paymentPool.formCount", { n: g.count })}</span>
                  <span className="ml-auto font-semibold">{formatMoney(g.amount, POOL_CURRENCY)}</span>
                  <span>{isOpen ? "▾" : "▸"}</span>
                </button>
                {isOpen ? (
                  <PlainTable
                    pad="px-3 py-1"
                    rows={g.forms}
                    rowKey={(f) => f.id}
                    columns={[
                      { head: t("paymentPool.cols.number"), cell: (f) => f.number },
                      { head: t("paymentPool.cols.purnumber"), cell: (f) => f.linkedNumber || "—" },
                      { head: t("paymentPool.cols.paymethod"), cell: (f) => f.methodName || "—" },
                      { head: t("paymentPool.cols.audittime"), cell: (f) => formatDateTime(f.reviewedAt) },
                      {
                        head: t("paymentPool.cols.amount"),
                        cell: (f) => formatMoney(f.amount, POOL_CURRENCY),
                        end: true,
                      },
                    ]}
                  />
                ) : null}
              </div>
            );
          })}
        </div>
      )}
    </div>
  );
}
