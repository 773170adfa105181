/** "/accounting/auxiliary/types" and "/accounting/auxiliary/items": auxiliary accounting categories and their items. */
import { Button, Chip, Input, Radio, RadioGroup } from "@heroui/react";
import { useCallback, useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { errorMessage, formatDate } from "../../../core/api";
import { useBusy, usePagedRows } from "../../../core/hooks/usePagedList";
import { Picker } from "../../../core/pickers/Picker";
import { showToast } from "../../../core/toast/toast";
import { DataTable, type DataTableColumn } from "../../../core/ui/DataTable";
import { FormDialog } from "../../../core/ui/FormDialog";
import { PageHeader } from "../../../core/ui/PageHeader";
import { auxiliaryApi } from "./api";
import { FilterText, RequiredText, SearchReset, StatusFilter } from "./fields";
import { dateInput, itemStatusKey, pageOf, str, type Rec } from "./rules";
import { useRecordActions } from "./useRecordActions";

const PAGE_SIZE = 10;
const RELOAD_PAUSE_MS = 300;

type Row = Rec & { id: string };

/** Edit and delete in a row's last cell. */
function RowActions({ onEdit, onDelete, className }: { onEdit: () => void; onDelete: () => void; className: string }) {
  const { t } = useTranslation("settings");
  return (
    <span className={className}>
      <Button size="sm" variant="light" onPress={onEdit}>
        {t("common.edit")}
      </Button>
      <Button size="sm" variant="light" color="danger" onPress={onDelete}>
        {t("common.delete")}
      </Button>
    </span>
  );
}

// ---- Categories -------------------------------------------------------------

interface TypeForm {
  typeId?: unknown;
  typeName: string;
  typeCode: string;
}

export function AuxiliaryTypesPage() {
  const { t } = useTranslation("settings");
  const [filters, setFilters] = useState({ typeName: "", typeCode: "" });
  const { rows: types, loading, fetch } = usePagedRows<Rec>();
  const [page, setPage] = useState(1);
  const [exporting, runExport] = useBusy();
  const [form, setForm] = useState<TypeForm | undefined>();

  // The whole list in one answer, paged here.
  const load = useCallback(() => {
    setPage(1);
    const list = auxiliaryApi
      .types({ typeName: filters.typeName.trim(), typeCode: filters.typeCode.trim() })
      .then((rows) => ({ rows, total: rows.length }));
    return fetch(list, (err) =>
      showToast({ title: t("auxiliaryTypes.toast.loadFailed"), description: errorMessage(err), color: "danger" }),
    );
  }, [fetch, filters, t]);

  useEffect(() => {
    const timer = window.setTimeout(() => void load(), RELOAD_PAUSE_MS);
    return () => window.clearTimeout(timer);
  }, [load]);

  const {
    saving,
    fail,
    openDetail,
    save: write,
    remove: erase,
  } = useRecordActions("auxiliaryTypes", () => void load());

  const openEdit = (r: Rec) =>
    openDetail(async () => {
      const d = await auxiliaryApi.type(r.typeId);
      setForm({ typeId: d.typeId ?? r.typeId, typeName: str(d.typeName), typeCode: str(d.typeCode) });
    });

  const save = async () => {
    if (!form) return;
    const typeName = form.typeName.trim();
    const typeCode = form.typeCode.trim();
    if (typeName === "") return showToast({ title: t("auxiliaryTypes.toast.nameRequired"), color: "warning" });
    if (typeCode === "") return showToast({ title: t("auxiliaryTypes.toast.codeRequired"), color: "warning" });
    const editing = form.typeId !== undefined;
    await write(
      editing,
      () =>
        editing
          ? auxiliaryApi.updateType({ typeId: form.typeId, typeName, typeCode })
          : auxiliaryApi.createType({ typeName, typeCode }),
      () => setForm(undefined),
    );
  };

  const remove = (r: Rec) => erase(r.typeId, () => auxiliaryApi.removeType(r.typeId));

  const exportList = () =>
    runExport(
      () => auxiliaryApi.exportTypes({ typeName: filters.typeName.trim(), typeCode: filters.typeCode.trim() }),
      (err) => fail("exportFailed", err),
    );

  const rows: Row[] = pageOf(types, page, PAGE_SIZE).map((r, i) => ({ ...r, id: str(r.typeId) || `t-${i}` }));
  const columns: DataTableColumn<Row>[] = [
    { key: "typeName", label: t("auxiliaryTypes.column.typeName"), render: (r) => str(r.typeName) || t("common.dash") },
    { key: "typeCode", label: t("auxiliaryTypes.column.typeCode"), render: (r) => str(r.typeCode) || t("common.dash") },
    {
      key: "actions",
      label: t("auxiliaryTypes.column.actions"),
      align: "center",
      width: 160,
      render: (r) => (
        <RowActions
          className="flex justify-center gap-1"
          onEdit={() => void openEdit(r)}
          onDelete={() => void remove(r)}
        />
      ),
    },
  ];

  return (
    <div className="p-4">
      <PageHeader
        title={t("auxiliaryTypes.title")}
        description={t("auxiliaryTypes.description")}
        actions={
          <>
            <Button variant="flat" isLoading={exporting} onPress={() => void exportList()}>
              {t("common.export")}
            </Button>
            <Button color="primary" onPress={() => setForm({ typeName: "", typeCode: "" })}>
              {t("auxiliaryTypes.addType")}
            </Button>
          </>
        }
      />
      <DataTable
        ariaLabel={t("auxiliaryTypes.tableAriaLabel")}
        emptyText={t("auxiliaryTypes.empty")}
        columns={columns}
        rows={rows}
        loading={loading}
        page={page}
        pageSize={PAGE_SIZE}
        total={types.length}
        onPageChange={setPage}
        toolbar={
          <>
            {(["typeName", "typeCode"] as const).map((field) => (
              <FilterText
                key={field}
                ns="auxiliaryTypes"
                field={field}
                className="w-48"
                value={filters[field]}
                onValueChange={(v) => setFilters((f) => ({ ...f, [field]: v }))}
              />
            ))}
            <SearchReset onSearch={() => void load()} onReset={() => setFilters({ typeName: "", typeCode: "" })} />
          </>
        }
      />
      <FormDialog
        isOpen={form !== undefined}
        onClose={() => setForm(undefined)}
        title={t(form?.typeId !== undefined ? "auxiliaryTypes.modal.editTitle" : "auxiliaryTypes.modal.addTitle")}
        cancelLabel={t("common.cancel")}
        confirmLabel={t("common.confirm")}
        busy={saving}
        onConfirm={() => void save()}
      >
        {(["typeName", "typeCode"] as const).map((field) => (
          <RequiredText
            key={field}
            ns="auxiliaryTypes"
            field={field}
            value={form?.[field] ?? ""}
            onValueChange={(v) => form && setForm({ ...form, [field]: v })}
          />
        ))}
      </FormDialog>
    </div>
  );
}

// ---- Items ------------------------------------------------------------------

interface ItemForm {
  itemId?: unknown;
  typeId?: string;
  itemCode: string;
  itemName: string;
  status: string;
  createdTime: string;
}

const EMPTY_ITEM_FILTERS = { itemCode: "", itemName: "", status: "" };

export function AuxiliaryItemsPage() {
  const { t } = useTranslation("settings");
  const [typeId, setTypeId] = useState<string | undefined>();
  const [filters, setFilters] = useState(EMPTY_ITEM_FILTERS);
  const [page, setPage] = useState(1);
  const { rows: items, total, loading, fetch } = usePagedRows<Rec>();
  const [exporting, runExport] = useBusy();
  const [form, setForm] = useState<ItemForm | undefined>();
  const [reloads, setReloads] = useState(0);

  const filterBody = useCallback(
    () => ({
      typeId,
      itemCode: filters.itemCode.trim(),
      itemName: filters.itemName.trim(),
      status: filters.status,
    }),
    [typeId, filters],
  );

  useEffect(() => {
    if (!typeId) {
      // Also drops an answer still under way for the type before.
      void fetch(Promise.resolve({ rows: [], total: 0 }));
      return;
    }
    const timer = window.setTimeout(() => {
      const request = auxiliaryApi.items({ ...filterBody(), pageNum: page, pageSize: PAGE_SIZE });
      void fetch(request, (err) =>
        showToast({ title: t("auxiliaryItems.toast.loadFailed"), description: errorMessage(err), color: "danger" }),
      );
    }, RELOAD_PAUSE_MS);
    return () => window.clearTimeout(timer);
  }, [typeId, page, filterBody, reloads, fetch, t]);

  const reload = () => setReloads((n) => n + 1);
  const setFilter = (patch: Partial<typeof EMPTY_ITEM_FILTERS>) => {
    setFilters((f) => ({ ...f, ...patch }));
    setPage(1);
  };
  const { saving, fail, openDetail, save: write, remove: erase } = useRecordActions("auxiliaryItems", reload);

  const openEdit = (r: Rec) =>
    openDetail(async () => {
      const d = await auxiliaryApi.item(r.itemId);
      setForm({
        itemId: d.itemId ?? r.itemId,
        typeId: str(d.typeId ?? r.typeId) || typeId,
        itemCode: str(d.itemCode),
        itemName: str(d.itemName),
        status: itemStatusKey(d.status) ?? "1",
        createdTime: dateInput(d.createdTime),
      });
    });

  const save = async () => {
    if (!form) return;
    if (!form.typeId) return showToast({ title: t("auxiliaryItems.toast.typeRequired"), color: "warning" });
    const itemCode = form.itemCode.trim();
    const itemName = form.itemName.trim();
    if (itemCode === "") return showToast({ title: t("auxiliaryItems.toast.codeRequired"), color: "warning" });
    if (itemName === "") return showToast({ title: t("auxiliaryItems.toast.nameRequired"), color: "warning" });
    const body: Rec = { typeId: Number(form.typeId), itemCode, itemName, status: Number(form.status) };
    if (form.createdTime !== "") body.createdTime = form.createdTime;
    const editing = form.itemId !== undefined;
    await write(
      editing,
      () => (editing ? auxiliaryApi.updateItem({ itemId: form.itemId, ...body }) : auxiliaryApi.createItem(body)),
      () => setForm(undefined),
    );
  };

  const remove = (r: Rec) => erase(r.itemId, () => auxiliaryApi.removeItem(r.itemId));

  const exportList = async () => {
    if (!typeId) return showToast({ title: t("auxiliaryItems.toast.selectTypeFirst"), color: "warning" });
    await runExport(
      () => auxiliaryApi.exportItems(filterBody()),
      (err) => fail("exportFailed", err),
    );
  };

  const rows: Row[] = items.map((r, i) => ({ ...r, id: str(r.itemId) || `i-${i}` }));
  const columns: DataTableColumn<Row>[] = [
    { key: "itemCode", label: t("auxiliaryItems.column.itemCode"), render: (r) => str(r.itemCode) || t("common.dash") },
    { key: "itemName", label: t("auxiliaryItems.column.itemName"), render: (r) => str(r.itemName) || t("common.dash") },
    {
      key: "status",
      label: t("auxiliaryItems.column.status"),
      align: "center",
      width: 100,
      render: (r) => {
        const key = itemStatusKey(r.status);
        return (
          <Chip size="sm" variant="flat" color={key === "1" ? "success" : "default"}>
            {key ? t(`dict.status.${key}`) : t("common.dash")}
          </Chip>
        );
      },
    },
    {
      key: "createdTime",
      label: t("auxiliaryItems.column.createdTime"),
      align: "center",
      width: 140,
      render: (r) => formatDate(r.createdTime),
    },
    {
      key: "actions",
      label: t("auxiliaryItems.column.actions"),
      width: 160,
      render: (r) => (
        <RowActions className="flex gap-1" onEdit={() => void openEdit(r)} onDelete={() => void remove(r)} />
      ),
    },
  ];

  const filterRow = (
    <div className="mb-3 flex flex-wrap items-end gap-2">
      <div className="w-64">
        <Picker
          kind="auxiliaryType"
          size="sm"
          label={t("auxiliaryItems.filter.auxiliaryType")}
          placeholder={t("auxiliaryItems.filter.auxiliaryTypePlaceholder")}
          value={typeId}
          onChange={(id) => {
            setTypeId(id);
            setPage(1);
          }}
        />
      </div>
      {(["itemCode", "itemName"] as const).map((field) => (
        <FilterText
          key={field}
          ns="auxiliaryItems"
          field={field}
          className="w-44"
          value={filters[field]}
          onValueChange={(v) => setFilter({ [field]: v })}
        />
      ))}
      <StatusFilter
        label={t("auxiliaryItems.filter.status")}
        placeholder={t("auxiliaryItems.filter.statusPlaceholder")}
        value={filters.status}
        onChange={(v) => setFilter({ status: v })}
      />
      <SearchReset
        onSearch={() => {
          setPage(1);
          reload();
        }}
        onReset={() => setFilter(EMPTY_ITEM_FILTERS)}
      />
    </div>
  );

  return (
    <div className="p-4">
      <PageHeader
        title={t("auxiliaryItems.title")}
        description={t("auxiliaryItems.description")}
        actions={
          <>
            <Button variant="flat" isLoading={exporting} onPress={() => void exportList()}>
              {t("common.export")}
            </Button>
            <Button
              color="primary"
              isDisabled={!typeId}
              onPress={() => setForm({ typeId, itemCode: "", itemName: "", status: "1", createdTime: "" })}
            >
              {t("auxiliaryItems.addItem")}
            </Button>
          </>
        }
      />
      {filterRow}
      {typeId ? (
        <DataTable
          ariaLabel={t("auxiliaryItems.tableAriaLabel")}
          emptyText={t("auxiliaryItems.empty")}
          columns={columns}
          rows={rows}
          loading={loading}
          page={page}
          pageSize={PAGE_SIZE}
          total={total}
          onPageChange={setPage}
        />
      ) : (
        <p className="rounded-large border border-dashed border-default-300 p-8 text-center text-default-500">
          {t("auxiliaryItems.selectTypeHint")}
        </p>
      )}
      <FormDialog
        isOpen={form !== undefined}
        onClose={() => setForm(undefined)}
        title={t(form?.itemId !== undefined ? "auxiliaryItems.modal.editTitle" : "auxiliaryItems.modal.addTitle")}
        cancelLabel={t("common.cancel")}
        confirmLabel={t("common.confirm")}
        busy={saving}
        onConfirm={() => void save()}
      >
        <Picker
          kind="auxiliaryType"
          isRequired
          label={t("auxiliaryItems.modal.auxiliaryType")}
          value={form?.typeId}
          onChange={(id) => form && setForm({ ...form, typeId: id })}
        />
        {(["itemCode", "itemName"] as const).map((field) => (
          <RequiredText
            key={field}
            ns="auxiliaryItems"
            field={field}
            value={form?.[field] ?? ""}
            onValueChange={(v) => form && setForm({ ...form, [field]: v })}
          />
        ))}
        <RadioGroup
          orientation="horizontal"
          label={t("auxiliaryItems.modal.status")}
          value={form?.status ?? "1"}
          onValueChange={(v) => form && setForm({ ...form, status: v })}
        >
          <Radio value="1">{t("dict.status.1")}</Radio>
          <Radio value="0">{t("dict.status.0")}</Radio>
        </RadioGroup>
        <Input
          type="date"
          label={t("auxiliaryItems.modal.createdTime")}
          placeholder=" "
          value={form?.createdTime ?? ""}
          onValueChange={(v) => form && setForm({ ...form, createdTime: v })}
        />
      </FormDialog>
    </div>
  );
}
