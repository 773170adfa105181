/** "/accounting/entries": all entry lines, paged and filtered, with a dialog for one line, deletion and export. */
import { Button, Input } from "@heroui/react";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { confirmAndRun, runAction } from "../../../core/actions/actions";
import { formatDate, formatMoney } from "../../../core/api";
import { useBusy, usePagedList } from "../../../core/hooks/usePagedList";
import { centsNumber, toCents } from "../../../core/money/money";
import { Picker } from "../../../core/pickers/Picker";
import { toast } from "../../../core/toast/toast";
import { DataTable } from "../../../core/ui/DataTable";
import { FormDialog } from "../../../core/ui/FormDialog";
import { PageHeader } from "../../../core/ui/PageHeader";
import { entriesApi, vouchersApi } from "./api";
import type { Rec } from "./rules";

interface Filter {
  pageNum: number;
  pageSize: number;
  voucherId: string;
  entryNo: string;
  debitAmount: string;
  creditAmount: string;
  summary: string;
  auxiliaryId: string;
  createdTime: string;
}

const DEFAULT_FILTER: Filter = {
  pageNum: 1,
  pageSize: 10,
  voucherId: "",
  entryNo: "",
  debitAmount: "",
  creditAmount: "",
  summary: "",
  auxiliaryId: "",
  createdTime: "",
};

interface Form {
  entryId?: unknown;
  voucherId: string;
  entryNo: string;
  subjectId?: string;
  debitAmount: string;
  creditAmount: string;
  summary: string;
  auxiliaryType?: string;
  auxiliaryId?: string;
  createdTime: string;
}

const EMPTY_FORM: Form = {
  voucherId: "",
  entryNo: "",
  debitAmount: "",
  creditAmount: "",
  summary: "",
  createdTime: "",
};
const text = (v: unknown) => (v === undefined || v === null ? "" : String(v));
/** A typed amount as sent: exact, empty or unreadable as 0. */
const amount = (s: string) => centsNumber(toCents(s));
const entriesPage = (f: Filter) => entriesApi.list({ ...f });

export function EntriesPage() {
  const { t } = useTranslation("vouchers");
  const { filter, setFilter, rows, total, loading, search, reset, goto, reload } = usePagedList({
    start: DEFAULT_FILTER,
    fetchPage: entriesPage,
    failText: t("entries.loadFailed"),
  });
  const [form, setForm] = useState<Form | undefined>();
  const [saving, runSave] = useBusy();

  const edit = (entryId: unknown) =>
    runAction(
      async () => {
        const e = await entriesApi.detail(entryId);
        setForm({
          entryId: e.entryId,
          voucherId: text(e.voucherId),
          entryNo: text(e.entryNo),
          subjectId: e.subjectId === null || e.subjectId === undefined ? undefined : text(e.subjectId),
          debitAmount: text(e.debitAmount),
          creditAmount: text(e.creditAmount),
          summary: text(e.summary),
          auxiliaryType: e.auxiliaryType === null || e.auxiliaryType === undefined ? undefined : text(e.auxiliaryType),
          auxiliaryId: e.auxiliaryId === null || e.auxiliaryId === undefined ? undefined : text(e.auxiliaryId),
          createdTime: text(e.createdTime).slice(0, 10),
        });
      },
      { failure: t("entries.loadDetailFailed") },
    );

  const save = async () => {
    if (!form) return;
    if (form.voucherId.trim() === "") return toast.error(t("entries.validateNeedVoucherId"));
    if (form.entryNo.trim() === "") return toast.error(t("entries.validateNeedEntryNo"));
    const body: Rec = {
      voucherId: form.voucherId,
      entryNo: Number(form.entryNo),
      subjectId: form.subjectId,
      debitAmount: amount(form.debitAmount),
      creditAmount: amount(form.creditAmount),
      summary: form.summary,
      auxiliaryType: form.auxiliaryType,
      auxiliaryId: form.auxiliaryId,
    };
    if (form.createdTime) body.createdTime = form.createdTime;
    if (form.entryId !== undefined) body.entryId = form.entryId;
    const editing = form.entryId !== undefined;
    await runSave(() =>
      runAction(() => (editing ? entriesApi.update(body) : entriesApi.create(body)), {
        success: t(editing ? "common.updateSuccess" : "common.createSuccess"),
        failure: t("common.saveFailed"),
        then: () => {
          setForm(undefined);
          return reload();
        },
      }),
    );
  };

  const remove = (entryId: unknown) =>
    confirmAndRun(t("entries.deleteConfirm", { id: text(entryId) }), () => entriesApi.remove(entryId), {
      success: t("common.deleteSuccess"),
      failure: t("common.deleteFailed"),
      then: reload,
    });

  const doExport = () =>
    runAction(
      () =>
        vouchersApi.exportEntries(
          { voucherId: filter.voucherId, entryNo: filter.entryNo, summary: filter.summary },
          "entries",
        ),
      { failure: t("common.exportFailed") },
    );

  const field = (key: keyof Filter, label: string, placeholder?: string, type = "text") => (
    <Input
      size="sm"
      type={type}
      className="w-40"
      label={label}
      labelPlacement="outside"
      placeholder={placeholder ?? " "}
      value={String(filter[key])}
      onValueChange={(v) => setFilter((f) => ({ ...f, [key]: v }))}
    />
  );

  return (
    <div className="flex flex-col gap-4">
      <PageHeader title={t("entries.title")} description={t("entries.description")} />
      <div className="flex flex-wrap items-end gap-3">
        {field("voucherId", t("entries.voucherId"), t("entries.voucherIdPlaceholder"))}
        {field("entryNo", t("entries.entryNo"), t("entries.entryNoPlaceholder"))}
        {field("debitAmount", t("entries.debitAmount"), "0.00")}
        {field("creditAmount", t("entries.creditAmount"), "0.00")}
        {field("summary", t("entries.summary"), t("entries.summaryPlaceholder"))}
        {field("createdTime", t("entries.createdTime"), undefined, "date")}
        <Button size="sm" color="primary" onPress={() => void search()}>
          {t("common.search")}
        </Button>
        <Button size="sm" variant="flat" onPress={() => void reset()}>
          {t("common.reset")}
        </Button>
      </div>
      <DataTable
        ariaLabel={t("entries.ariaLabel")}
        loading={loading}
        rows={rows}
        page={filter.pageNum}
        pageSize={filter.pageSize}
        total={total}
        onPageChange={(p) => void goto(p)}
        toolbar={
          <>
            <Button size="sm" color="primary" onPress={() => setForm({ ...EMPTY_FORM })}>
              {t("common.add")}
            </Button>
            <Button size="sm" color="warning" onPress={() => void doExport()}>
              {t("common.export")}
            </Button>
          </>
        }
        columns={[
          { key: "entryId", label: t("entries.col.entryId") },
          { key: "voucherId", label: t("entries.col.voucherId") },
          { key: "entryNo", label: t("entries.col.entryNo"), align: "center" },
          {
            key: "subjectName",
            label: t("entries.col.subjectName"),
            render: (r) => text(r.subjectName) || text(r.subjectId) || t("common.dash"),
          },
          {
            key: "debitAmount",
            label: t("entries.col.debitAmount"),
            align: "end",
            render: (r) => formatMoney(r.debitAmount),
          },
          {
            key: "creditAmount",
            label: t("entries.col.creditAmount"),
            align: "end",
            render: (r) => formatMoney(r.creditAmount),
          },
          { key: "summary", label: t("entries.col.summary") },
          { key: "auxiliaryType", label: t("entries.col.auxiliaryType") },
          { key: "auxiliaryId", label: t("entries.col.auxiliaryId") },
          { key: "createdTime", label: t("entries.col.createdTime"), render: (r) => formatDate(r.createdTime) },
          {
            key: "ops",
            label: t("entries.col.ops"),
            render: (r) => (
              <div className="flex gap-1">
                <Button size="sm" variant="light" onPress={() => void edit(r.entryId)}>
                  {t("common.edit")}
                </Button>
                <Button size="sm" variant="light" color="danger" onPress={() => void remove(r.entryId)}>
                  {t("common.delete")}
                </Button>
              </div>
            ),
          },
        ]}
      />
      <FormDialog
        isOpen={!!form}
        onClose={() => setForm(undefined)}
        size="lg"
        title={t(form?.entryId !== undefined ? "entries.modalEditTitle" : "entries.modalAddTitle")}
        cancelLabel={t("common.cancel")}
        confirmLabel={t("common.confirm")}
        busy={saving}
        onConfirm={() => void save()}
      >
        {form ? (
          <>
            <Input
              isRequired
              label={t("entries.voucherId")}
              placeholder={t("entries.voucherIdPlaceholder")}
              value={form.voucherId}
              onValueChange={(v) => setForm({ ...form, voucherId: v })}
            />
            <Input
              isRequired
              type="number"
              label={t("entries.entryNo")}
              placeholder={t("entries.entryNoPlaceholder")}
              value={form.entryNo}
              onValueChange={(v) => setForm({ ...form, entryNo: v })}
            />
            <Picker kind="subject" value={form.subjectId} onChange={(id) => setForm({ ...form, subjectId: id })} />
            <div className="flex gap-3">
              <Input
                type="number"
                label={t("entries.debitAmount")}
                value={form.debitAmount}
                onValueChange={(v) => setForm({ ...form, debitAmount: v })}
              />
              <Input
                type="number"
                label={t("entries.creditAmount")}
                value={form.creditAmount}
                onValueChange={(v) => setForm({ ...form, creditAmount: v })}
              />
            </div>
            <Input
              label={t("entries.summary")}
              placeholder={t("entries.summaryPlaceholder")}
              value={form.summary}
              onValueChange={(v) => setForm({ ...form, summary: v })}
            />
            <Picker
              kind="auxiliaryType"
              value={form.auxiliaryType}
              onChange={(id) => setForm({ ...form, auxiliaryType: id, auxiliaryId: undefined })}
            />
            <Picker
              kind="auxiliaryItem"
              typeId={form.auxiliaryType}
              value={form.auxiliaryId}
              onChange={(id) => setForm({ ...form, auxiliaryId: id })}
            />
            <Input
              type="date"
              label={t("entries.createdTime")}
              value={form.createdTime}
              onValueChange={(v) => setForm({ ...form, createdTime: v })}
            />
          </>
        ) : null}
      </FormDialog>
    </div>
  );
}
