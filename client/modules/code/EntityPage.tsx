/**
 * The code entity page: one administration table of the coding engine, as its
 * definition describes it: filters, a paged table with selection, the record
 * dialog, delete (one row or the selection), export and, for rule versions,
 * rollback.
 */
import { Button, Card, CardBody, type Selection } from "@heroui/react";
import { useCallback, useEffect, useMemo, useState } from "react";
import { useTranslation } from "react-i18next";
import { runAction, toastFailure } from "../../core/actions/actions";
import { useBusy, usePagedRows } from "../../core/hooks/usePagedList";
import { toast } from "../../core/toast/toast";
import { DataTable, type DataTableColumn } from "../../core/ui/DataTable";
import { FilterBar, FilterSelect, SearchField } from "../../core/ui/FilterBar";
import { FormDialog } from "../../core/ui/FormDialog";
import { PageHeader } from "../../core/ui/PageHeader";
import { entityApi, PAGE_SIZE, rollbackVersion } from "./api";
import { CodeCell } from "./components/CodeCell";
import { RecordDialog } from "./components/RecordDialog";
import { OPTION_LISTS, type EntityDef } from "./definitions";
import { firstMissing, formBody, formFromRecord, newForm, versionNo, type CodeRecord, type FormValues } from "./rules";

type Row = CodeRecord & { id: string | number };

const emptyFilters = (def: EntityDef) => Object.fromEntries(def.filters.map((f) => [f.key, ""]));

export function EntityPage({ def }: { def: EntityDef }) {
  const { t } = useTranslation("code");
  const api = useMemo(() => entityApi(def), [def]);
  const entity = t(`${def.group}.entityName`);

  const [edited, setEdited] = useState<Record<string, string>>(() => emptyFilters(def));
  const [applied, setApplied] = useState<Record<string, string>>(() => emptyFilters(def));
  const [page, setPage] = useState(1);
  const { rows, total, loading, fetch } = usePagedRows<Row>(true);
  const [selected, setSelected] = useState<Set<string>>(new Set());

  const [form, setForm] = useState<FormValues | null>(null);
  const [editId, setEditId] = useState<unknown>(undefined);
  const [saving, runSave] = useBusy();
  const [deleteIds, setDeleteIds] = useState<string[] | null>(null);
  const [deleting, runDelete] = useBusy();
  const [exporting, runExport] = useBusy();
  const [rollbackRow, setRollbackRow] = useState<Row | null>(null);
  const [rollingBack, runRollback] = useBusy();

  const load = useCallback(
    () =>
      fetch(api.list(page, applied) as Promise<{ rows: Row[]; total: number }>, (err) =>
        toastFailure(err, t("crud.listLoadFailed")),
      ),
    [api, page, applied, fetch, t],
  );
  useEffect(() => {
    void load();
  }, [load]);

  const search = () => {
    setApplied({ ...edited });
    setPage(1);
  };
  const reset = () => {
    setEdited(emptyFilters(def));
    setApplied(emptyFilters(def));
    setPage(1);
  };

  const onSelection = (keys: Selection) =>
    setSelected(keys === "all" ? new Set(rows.map((r) => String(r.id))) : new Set(Array.from(keys, String)));

  const openNew = () => {
    setEditId(undefined);
    setForm(newForm(def));
  };
  const openEdit = (row: Row) => {
    setEditId(row.id);
    api.detail(row.id).then(
      (record) => setForm(formFromRecord(def, record)),
      // The listed row stands in when the detail cannot be read.
      () => setForm(formFromRecord(def, row)),
    );
  };
  const closeForm = () => setForm(null);

  const save = () => {
    if (!form) return;
    const missing = firstMissing(def, form);
    if (missing) {
      toast.error(t("crud.fieldRequired", { label: t(missing.label) }));
      return;
    }
    const editing = editId !== undefined;
    const body = formBody(def, form, editId);
    void runSave(() =>
      runAction(() => (editing ? api.update(body) : api.create(body)), {
        success: t(editing ? "crud.updateSuccess" : "crud.createSuccess"),
        failure: t("crud.saveFailed"),
        then: () => {
          closeForm();
          void load();
        },
      }),
    );
  };

  const askDelete = (ids: string[]) => {
    if (ids.length > 0) setDeleteIds(ids);
  };
  const confirmDelete = () => {
    if (!deleteIds) return;
    const ids = deleteIds;
    void runDelete(() =>
      runAction(() => api.remove(ids), {
        success: t("crud.deleteSuccess"),
        failure: t("crud.deleteFailed"),
        then: () => {
          setDeleteIds(null);
          setSelected(new Set());
          void load();
        },
      }),
    );
  };

  const doExport = () =>
    void runExport(() =>
      runAction(() => api.exportFile(applied), { success: t("crud.exportSuccess"), failure: t("crud.exportFailed") }),
    );

  const confirmRollback = () => {
    if (!rollbackRow) return;
    const row = rollbackRow;
    void runRollback(() =>
      runAction(() => rollbackVersion(row.id), {
        success: t("ruleVersion.rollbackSuccess", { versionNo: versionNo(row) }),
        failure: t("ruleVersion.rollbackFailed"),
        then: () => {
          setRollbackRow(null);
          void load();
        },
      }),
    );
  };

  const columns: DataTableColumn<Row>[] = [
    ...def.columns.map((c): DataTableColumn<Row> => ({
      key: c.key,
      label: t(c.label),
      align: c.align,
      width: c.width,
      render: (row) => <CodeCell column={c} value={row[c.key]} />,
    })),
    {
      key: "__actions",
      label: t("crud.actions"),
      align: "center",
      width: def.rowAction ? 220 : 140,
      render: (row) => (
        <div className="flex justify-center gap-1">
          <Button size="sm" variant="light" color="primary" onPress={() => openEdit(row)}>
            {t("crud.edit")}
          </Button>
          <Button size="sm" variant="light" color="danger" onPress={() => askDelete([String(row.id)])}>
            {t("crud.delete")}
          </Button>
          {def.rowAction === "rollback" ? (
            <Button size="sm" variant="light" color="warning" onPress={() => setRollbackRow(row)}>
              {t("ruleVersion.rollback")}
            </Button>
          ) : null}
        </div>
      ),
    },
  ];

  return (
    <div className="p-4" data-testid={`code-page-${def.group}`}>
      <PageHeader title={t(`${def.group}.title`)} description={t(`${def.group}.description`)} />
      <Card className="mb-4" shadow="sm">
        <CardBody>
          <FilterBar searchLabel={t("crud.search")} resetLabel={t("crud.reset")} onSearch={search} onReset={reset}>
            {def.filters.map((f) => {
              const label = t(f.label);
              const value = edited[f.key] ?? "";
              const set = (v: string) => setEdited((e) => ({ ...e, [f.key]: v }));
              return f.options ? (
                <FilterSelect
                  key={f.key}
                  className="w-48"
                  labelled
                  label={label}
                  placeholder={t("crud.selectPlaceholder", { label })}
                  value={value}
                  onChange={set}
                  items={OPTION_LISTS[f.options].map((v) => ({ key: v, label: t(`options.${f.options}.${v}`) }))}
                />
              ) : (
                <SearchField
                  key={f.key}
                  className="w-48"
                  label={label}
                  placeholder={t("crud.inputPlaceholder", { label })}
                  value={value}
                  onValueChange={set}
                  onClear={() => set("")}
                  onKeyDown={(e) => {
                    if (e.key === "Enter") search();
                  }}
                />
              );
            })}
          </FilterBar>
        </CardBody>
      </Card>
      <DataTable
        ariaLabel={t(`${def.group}.title`)}
        columns={columns}
        rows={rows}
        loading={loading}
        emptyText={t("crud.noData")}
        selectionMode="multiple"
        selectedKeys={selected}
        onSelectionChange={onSelection}
        page={page}
        pageSize={PAGE_SIZE}
        total={total}
        onPageChange={setPage}
        toolbar={
          <>
            <Button size="sm" color="primary" onPress={openNew}>
              {t("crud.add")}
            </Button>
            <Button
              size="sm"
              color="danger"
              variant="flat"
              isDisabled={selected.size === 0}
              onPress={() => askDelete([...selected])}
            >
              {t("crud.batchDelete")}
            </Button>
            <Button size="sm" color="warning" variant="flat" isLoading={exporting} onPress={doExport}>
              {t("crud.export")}
            </Button>
            {selected.size > 0 ? (
              <span className="ml-auto text-sm text-default-500">
                {t("crud.selectedCount", { count: selected.size })}
              </span>
            ) : null}
          </>
        }
      />

      <RecordDialog
        def={def}
        form={form}
        editing={editId !== undefined}
        busy={saving}
        onChange={setForm}
        onClose={closeForm}
        onConfirm={save}
      />
      <FormDialog
        isOpen={deleteIds !== null}
        onClose={() => setDeleteIds(null)}
        title={t("crud.deleteTitle")}
        cancelLabel={t("crud.cancel")}
        confirmLabel={t("crud.confirmDelete")}
        confirmColor="danger"
        busy={deleting}
        onConfirm={confirmDelete}
      >
        <p>{t("crud.deleteConfirm", { count: deleteIds?.length ?? 0, entity })}</p>
      </FormDialog>
      <FormDialog
        isOpen={rollbackRow !== null}
        onClose={() => setRollbackRow(null)}
        title={t("ruleVersion.rollbackTitle")}
        cancelLabel={t("crud.cancel")}
        confirmLabel={t("ruleVersion.confirmRollback")}
        confirmColor="warning"
        busy={rollingBack}
        onConfirm={confirmRollback}
      >
        <p>
          {rollbackRow
            ? t("ruleVersion.rollbackConfirmMsg", {
                ruleCode: String(rollbackRow.ruleCode ?? ""),
                versionNo: versionNo(rollbackRow),
              })
            : null}
        </p>
      </FormDialog>
    </div>
  );
}
