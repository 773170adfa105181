/** "/accounting/vouchers": vouchers page by page, one row per line with the voucher's cells merged; review, post, delete, export. */
import { Button, Checkbox, Chip, Input, Popover, PopoverContent, PopoverTrigger, Spinner } from "@heroui/react";
import { useMemo, useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { useNavigate } from "react-router-dom";
import { confirmAndRun, failWith } from "../../../core/actions/actions";
import { formatDate, formatMoney } from "../../../core/api";
import { useBusy, usePagedList } from "../../../core/hooks/usePagedList";
import { Picker } from "../../../core/pickers/Picker";
import { toast } from "../../../core/toast/toast";
import { FilterActions } from "../../../core/ui/FilterBar";
import { PageHeader } from "../../../core/ui/PageHeader";
import { vouchersApi } from "./api";
import { flattenVouchers, pageCount, selectedVoucherIds, statusView, type DisplayRow } from "./rules";

interface Filter {
  pageNum: number;
  pageSize: number;
  voucherDateStart: string;
  voucherDateEnd: string;
  voucherNo: string;
  summary: string;
  subjectId?: string;
  preparerBy: string;
}

const DEFAULT_FILTER: Filter = {
  pageNum: 1,
  pageSize: 10,
  voucherDateStart: "",
  voucherDateEnd: "",
  voucherNo: "",
  summary: "",
  subjectId: undefined,
  preparerBy: "",
};

const text = (v: unknown) => (v === undefined || v === null ? "" : String(v));
const voucherPage = async (f: Filter) => {
  const page = await vouchersApi.list({ ...f });
  return { rows: flattenVouchers(page.rows), total: page.total };
};

export function VoucherListPage() {
  const { t } = useTranslation("vouchers");
  const navigate = useNavigate();
  const query = usePagedList<Filter, DisplayRow>({
    start: DEFAULT_FILTER,
    fetchPage: voucherPage,
    failText: t("list.loadFailed"),
  });
  const { filter, setFilter, rows, total, loading, goto, reload } = query;
  const [selection, setSelection] = useState<string[]>([]);
  const [popover, setPopover] = useState(false);
  const [exporting, runExport] = useBusy();

  const search = () => {
    setPopover(false);
    void query.search();
  };
  const reset = () => {
    setPopover(false);
    void query.reset();
  };

  const advancedActive =
    filter.voucherNo !== "" || filter.summary !== "" || !!filter.subjectId || filter.preparerBy !== "";
  const allIds = useMemo(() => rows.map((r) => r.id), [rows]);
  const allSelected = allIds.length > 0 && allIds.every((id) => selection.includes(id));

  const bulk = async (kind: "approve" | "pass") => {
    const ids = selectedVoucherIds(selection, rows);
    if (ids.length === 0) {
      toast.error(t(kind === "approve" ? "list.approveSelectFirst" : "list.passSelectFirst"));
      return;
    }
    await confirmAndRun(
      t(`list.${kind}Confirm`),
      () => (kind === "approve" ? vouchersApi.approve(ids) : vouchersApi.pass(ids)),
      {
        success: t(`list.${kind}Success`),
        failure: t(`list.${kind}Failed`),
        then: () => {
          setSelection([]);
          return reload();
        },
      },
    );
  };

  const remove = (voucherId: unknown) =>
    confirmAndRun(t("list.deleteConfirm"), () => vouchersApi.remove(voucherId), {
      success: t("list.deleteSuccess"),
      failure: t("list.deleteFailed"),
      then: reload,
    });

  const doExport = () =>
    runExport(
      () => vouchersApi.exportEntries({ subjectId: filter.subjectId, summary: filter.summary }, "vouchersEntries"),
      failWith(t("common.exportFailed")),
    );

  const open = (voucherId: unknown) =>
    navigate(`/accounting/vouchers/create?voucherId=${encodeURIComponent(String(voucherId))}`);

  const columns = [
    "select",
    "list.col.ops",
    "list.col.voucherDate",
    "list.col.voucherNo",
    "list.col.summary",
    "list.col.subject",
    "list.col.debitAmount",
    "list.col.creditAmount",
    "list.col.attachmentCount",
    "list.col.originalDocNo",
    "list.col.preparer",
    "list.col.auditor",
    "list.col.status",
    "list.col.remark",
    "list.col.createdTime",
  ];
  const pages = pageCount(total, filter.pageSize);
  const cell = "border-b border-divider px-3 py-2 align-middle";
  const merged = (r: DisplayRow, content: ReactNode, extra = "") =>
    r.isFirst ? (
      <td rowSpan={r.rowspan} className={`${cell} ${extra}`}>
        {content}
      </td>
    ) : null;
  const dash = (v: unknown) => (text(v) === "" ? t("common.dash") : text(v));
  const setText =
    (key: "voucherDateStart" | "voucherDateEnd" | "voucherNo" | "summary" | "preparerBy") => (v: string) =>
      setFilter((f) => ({ ...f, [key]: v }));
  /** A month of the period range, labelled `list.<label>`. */
  const monthField = (key: "voucherDateStart" | "voucherDateEnd", label: string) => (
    <Input
      type="month"
      size="sm"
      className="w-44"
      label={t(`list.${label}`)}
      labelPlacement="outside"
      placeholder=" "
      value={filter[key]}
      onValueChange={setText(key)}
    />
  );
  /** A text of the advanced filter, labelled `list.<label>` with `list.<label>Placeholder`. */
  const textField = (key: "voucherNo" | "summary" | "preparerBy", label: string) => (
    <Input
      size="sm"
      label={t(`list.${label}`)}
      placeholder={t(`list.${label}Placeholder`)}
      value={filter[key]}
      onValueChange={setText(key)}
    />
  );

  return (
    <div className="flex flex-col gap-4">
      <PageHeader
        title={t("list.title")}
        description={t("list.description")}
        actions={
          <Button color="primary" onPress={() => navigate("/accounting/vouchers/create")}>
            {t("list.createAction")}
          </Button>
        }
      />
      <div className="flex flex-wrap items-end gap-3">
        {monthField("voucherDateStart", "periodStart")}
        {monthField("voucherDateEnd", "periodEnd")}
        <Popover placement="bottom-start" isOpen={popover} onOpenChange={setPopover}>
          <PopoverTrigger>
            <Button size="sm" variant="flat" color={advancedActive ? "warning" : "default"}>
              {t("list.advancedFilter")}
            </Button>
          </PopoverTrigger>
          <PopoverContent className="w-80 p-4">
            <div className="flex w-full flex-col gap-3">
              {textField("voucherNo", "voucherNo")}
              {textField("summary", "summary")}
              <Picker
                kind="subject"
                size="sm"
                value={filter.subjectId}
                onChange={(id) => setFilter((f) => ({ ...f, subjectId: id }))}
              />
              {textField("preparerBy", "preparer")}
              <div className="flex justify-end gap-2">
                <Button size="sm" variant="flat" onPress={reset}>
                  {t("list.filterCancel")}
                </Button>
                <Button size="sm" color="primary" onPress={search}>
                  {t("list.filterSearch")}
                </Button>
              </div>
            </div>
          </PopoverContent>
        </Popover>
        <FilterActions
          size="sm"
          searchLabel={t("common.search")}
          resetLabel={t("common.reset")}
          onSearch={search}
          onReset={reset}
        />
      </div>
      <div className="flex gap-2">
        <Button size="sm" color="success" onPress={() => void bulk("approve")}>
          {t("list.approve")}
        </Button>
        <Button size="sm" color="primary" onPress={() => void bulk("pass")}>
          {t("list.pass")}
        </Button>
        <Button size="sm" color="warning" isLoading={exporting} onPress={() => void doExport()}>
          {t("common.export")}
        </Button>
      </div>
      <div className="overflow-x-auto rounded-large border border-divider bg-content1">
        <table className="w-full min-w-[1400px] border-collapse text-sm" aria-label={t("list.title")}>
          <thead>
            <tr className="bg-default-100 text-left text-xs text-default-600">
              {columns.map((c) => (
                <th key={c} className="whitespace-nowrap px-3 py-2 font-semibold">
                  {c === "select" ? (
                    <Checkbox
                      size="sm"
                      aria-label={t("list.selectAll")}
                      isSelected={allSelected}
                      onValueChange={() => setSelection(allSelected ? [] : allIds)}
                    />
                  ) : (
                    t(c)
                  )}
                </th>
              ))}
            </tr>
          </thead>
          <tbody>
            {loading ? (
              <tr>
                <td colSpan={15} className="py-10 text-center">
                  <Spinner size="sm" label={t("common.loading")} />
                </td>
              </tr>
            ) : rows.length === 0 ? (
              <tr>
                <td colSpan={15} className="py-10 text-center text-default-500">
                  {t("common.empty")}
                </td>
              </tr>
            ) : (
              rows.map((r) => {
                const status = statusView(r.voucherStatus);
                return (
                  <tr key={r.id} data-voucher-id={text(r.voucherId)}>
                    {merged(
                      r,
                      <Checkbox
                        size="sm"
                        aria-label={t("list.selectVoucher")}
                        isSelected={selection.includes(r.id)}
                        onValueChange={() =>
                          setSelection((s) => (s.includes(r.id) ? s.filter((x) => x !== r.id) : [...s, r.id]))
                        }
                      />,
                    )}
                    {merged(
                      r,
                      <div className="flex gap-1">
                        <Button
                          size="sm"
                          variant="light"
                          aria-label={t("list.editVoucher")}
                          onPress={() => open(r.voucherId)}
                        >
                          {t("list.editVoucher")}
                        </Button>
                        <Button
                          size="sm"
                          variant="light"
                          color="danger"
                          aria-label={t("list.deleteVoucher")}
                          onPress={() => void remove(r.voucherId)}
                        >
                          {t("list.deleteVoucher")}
                        </Button>
                      </div>,
                    )}
                    {merged(r, formatDate(r.voucherDate), "whitespace-nowrap")}
                    {merged(
                      r,
                      <button type="button" className="text-primary hover:underline" onClick={() => open(r.voucherId)}>
                        {`${text(r.voucherType)}-${text(r.voucherNo)}`}
                      </button>,
                      "whitespace-nowrap",
                    )}
                    <td className={cell}>{dash(r.summary)}</td>
                    <td className={cell}>
                      {text(r.subjectName) === ""
                        ? t("common.dash")
                        : `${text(r.subjectCode)} ${text(r.subjectName)}`.trim()}
                    </td>
                    <td className={`${cell} text-right tabular-nums`}>{formatMoney(r.debitAmount)}</td>
                    <td className={`${cell} text-right tabular-nums`}>{formatMoney(r.creditAmount)}</td>
                    {merged(r, text(r.attachmentCount) || "0")}
                    {merged(r, dash(r.originalDocNo))}
                    {merged(r, dash(r.preparerBy))}
                    {merged(r, dash(r.auditorBy))}
                    {merged(
                      r,
                      <Chip size="sm" variant="flat" color={status.color}>
                        {t(status.key)}
                      </Chip>,
                    )}
                    {merged(r, dash(r.remark))}
                    {merged(r, formatDate(r.createdTime), "whitespace-nowrap")}
                  </tr>
                );
              })
            )}
          </tbody>
        </table>
      </div>
      {total > 0 ? (
        <div className="flex items-center justify-end gap-3 text-sm">
          <span className="text-default-500">{t("list.totalCount", { total })}</span>
          <Button
            size="sm"
            variant="flat"
            isDisabled={filter.pageNum <= 1}
            onPress={() => void goto(filter.pageNum - 1)}
          >
            {t("list.prevPage")}
          </Button>
          <span>
            {filter.pageNum} / {pages}
          </span>
          <Button
            size="sm"
            variant="flat"
            isDisabled={filter.pageNum >= pages}
            onPress={() => void goto(filter.pageNum + 1)}
          >
            {t("list.nextPage")}
          </Button>
        </div>
      ) : null}
    </div>
  );
}
