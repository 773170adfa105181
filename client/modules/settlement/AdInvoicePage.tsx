/** "/settlement/ad-invoice": the Amazon advertising invoice ledger, with invoices added, edited and deleted. */
import { Button, Chip } from "@heroui/react";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { runAction } from "../../core/actions/actions";
import { formatDate, formatMoney } from "../../core/api";
import { usePagedList } from "../../core/hooks/usePagedList";
import { DataTable, type DataTableColumn } from "../../core/ui/DataTable";
import { FilterSelect, SearchField } from "../../core/ui/FilterBar";
import { PageHeader } from "../../core/ui/PageHeader";
import { adInvoiceApi, PAGE_SIZE, type AdInvoice, type InvoiceFilter } from "./api";
import { AdInvoiceDialog } from "./components/AdInvoiceDialog";
import {
  currencyOf,
  INVOICE_STATUSES,
  invoiceFormOf,
  invoiceStatusColour,
  newInvoiceForm,
  type InvoiceForm,
} from "./rules";

const START: InvoiceFilter = { search: "", status: "", pageNum: 1, pageSize: PAGE_SIZE };

const orDash = (v: unknown) => (v === null || v === undefined || v === "" ? "—" : String(v));

export function AdInvoicePage() {
  const { t } = useTranslation("settlement");
  const list = usePagedList<InvoiceFilter, AdInvoice>({ start: START, fetchPage: adInvoiceApi.list });
  const change = (values: Partial<InvoiceFilter>) => list.show({ ...list.filter, ...values, pageNum: 1 });
  const [dialog, setDialog] = useState<{ id?: string | number; form: InvoiceForm } | null>(null);

  const remove = (inv: AdInvoice) =>
    runAction(() => adInvoiceApi.remove(inv.id), { success: t("adInvoices.toast.deleted"), then: list.reload });

  const columns: DataTableColumn<AdInvoice>[] = [
    {
      key: "invoiceNumber",
      label: t("adInvoices.cols.invoiceNumber"),
      width: 160,
      render: (r) => orDash(r.invoiceNumber),
    },
    {
      key: "marketplaceName",
      label: t("adInvoices.cols.marketplace"),
      width: 90,
      render: (r) => orDash(r.marketplaceName),
    },
    {
      key: "period",
      label: t("adInvoices.cols.period"),
      width: 180,
      render: (r) => `${formatDate(r.billingPeriodStart)} ~ ${formatDate(r.billingPeriodEnd)}`,
    },
    { key: "issueDate", label: t("adInvoices.cols.issueDate"), width: 110, render: (r) => formatDate(r.issueDate) },
    { key: "dueDate", label: t("adInvoices.cols.dueDate"), width: 110, render: (r) => formatDate(r.dueDate) },
    {
      key: "amount",
      label: t("adInvoices.cols.amount"),
      width: 120,
      align: "end",
      render: (r) => formatMoney(r.amount, currencyOf([r.currency], "USD")),
    },
    {
      key: "status",
      label: t("adInvoices.cols.status"),
      width: 100,
      render: (r) => (
        <Chip size="sm" variant="flat" color={invoiceStatusColour(r.status)}>
          {t(`adInvoices.status.${r.status ?? ""}`, { defaultValue: orDash(r.status) })}
        </Chip>
      ),
    },
    {
      key: "actions",
      label: t("actions"),
      width: 130,
      render: (r) => (
        <div className="flex gap-1">
          <Button
            size="sm"
            variant="light"
            color="primary"
            onPress={() => setDialog({ id: r.id, form: invoiceFormOf(r as unknown as Record<string, unknown>) })}
          >
            {t("edit")}
          </Button>
          <Button size="sm" variant="light" color="danger" onPress={() => void remove(r)}>
            {t("adInvoices.delete")}
          </Button>
        </div>
      ),
    },
  ];

  return (
    <div className="p-4">
      <PageHeader title={t("adInvoices.title")} description={t("adInvoices.description")} />
      <div className="mb-3 flex flex-wrap items-end gap-2">
        <SearchField
          className="w-64"
          aria-label={t("adInvoices.searchPlaceholder")}
          placeholder={t("adInvoices.searchPlaceholder")}
          value={list.filter.search}
          onValueChange={(v) => change({ search: v })}
        />
        <FilterSelect
          className="w-40"
          label={t("adInvoices.statusFilter")}
          placeholder={t("adInvoices.statusFilter")}
          value={list.filter.status}
          onChange={(v) => change({ status: v })}
          items={INVOICE_STATUSES.map((s) => ({ key: s, label: t(`adInvoices.status.${s}`) }))}
        />
        <Button color="primary" variant="flat" onPress={list.search}>
          {t("query")}
        </Button>
        <Button
          className="ml-auto"
          color="primary"
          data-testid="ad-invoice-create"
          onPress={() => setDialog({ form: newInvoiceForm() })}
        >
          {t("adInvoices.form.createTitle")}
        </Button>
      </div>
      <DataTable
        ariaLabel={t("adInvoices.title")}
        emptyText={t("adInvoices.empty")}
        columns={columns}
        rows={list.rows}
        loading={list.loading}
        page={list.shown.pageNum}
        pageSize={PAGE_SIZE}
        total={list.total}
        onPageChange={list.goto}
      />
      {dialog ? (
        <AdInvoiceDialog id={dialog.id} initial={dialog.form} onClose={() => setDialog(null)} onSaved={list.reload} />
      ) : null}
    </div>
  );
}
