/** "/accounting/subjects": the chart of subjects as a tree per type, with its dialog, drag-to-reparent and the standard chart. */
import { Button, Chip, Input, Radio, RadioGroup, Select, SelectItem, Tab, Tabs, Tooltip } from "@heroui/react";
import { useCallback, useEffect, useMemo, useRef, useState, type DragEvent } from "react";
import { useTranslation } from "react-i18next";
import { errorMessage } from "../../../core/api";
import { confirmAndRun } from "../../../core/actions/actions";
import { useBusy } from "../../../core/hooks/usePagedList";
import { showToast } from "../../../core/toast/toast";
import { FilterSelect, firstKey } from "../../../core/ui/FilterBar";
import { FormDialog } from "../../../core/ui/FormDialog";
import { PageHeader } from "../../../core/ui/PageHeader";
import { subjectsApi } from "./api";
import { FilterText, SearchReset, StatusFilter } from "./fields";
import {
  buildSubjectTree,
  dropVerdict,
  findNode,
  movedRecord,
  newSubjectForm,
  parentCodes,
  str,
  subjectBody,
  subjectFormOf,
  subjectProblem,
  visibleRows,
  type Subject,
  type SubjectForm,
  type SubjectNode,
} from "./rules";
import { useRecordActions } from "./useRecordActions";

const TYPES = [1, 2, 3, 4, 5];
const LEVELS = [1, 2, 3, 4, 5];
const DIRECTIONS = [1, 2];
const INDENT_PX = 18;
const RELOAD_PAUSE_MS = 300;

interface Filters {
  subjectCode: string;
  subjectName: string;
  parentCode: string;
  direction: string;
  status: string;
}

const START_FILTERS: Filters = { subjectCode: "", subjectName: "", parentCode: "", direction: "", status: "1" };

/** Dictionary text under `dict.<name>`, "—" when missing or unknown. */
function useDict() {
  const { t, i18n } = useTranslation("settings");
  return (name: string, value: unknown) => {
    const v = str(value).trim();
    const key = `dict.${name}.${v}`;
    return v !== "" && i18n.exists(key, { ns: "settings" }) ? t(key) : t("common.dash");
  };
}

export function SubjectsPage() {
  const { t } = useTranslation("settings");
  const dict = useDict();
  const [tab, setTab] = useState(1);
  const [filters, setFilters] = useState<Filters>(START_FILTERS);
  const [subjects, setSubjects] = useState<Subject[]>([]);
  const [loading, setLoading] = useState(false);
  const [expandAll, setExpandAll] = useState(true);
  const [expanded, setExpanded] = useState<Set<string>>(new Set());
  const [form, setForm] = useState<SubjectForm | undefined>();
  const [initBusy, runInit] = useBusy();
  const [dropTarget, setDropTarget] = useState<string | undefined>();
  const dragged = useRef<string | undefined>(undefined);
  const seq = useRef(0);

  const load = useCallback(async () => {
    const mine = ++seq.current;
    setLoading(true);
    try {
      const answer = await subjectsApi.list({
        subjectType: String(tab),
        status: filters.status,
        subjectCode: filters.subjectCode.trim(),
        subjectName: filters.subjectName.trim(),
        parentCode: filters.parentCode.trim(),
        direction: filters.direction,
      });
      if (mine !== seq.current) return;
      setSubjects(answer);
    } catch (err) {
      if (mine !== seq.current) return;
      setSubjects([]);
      showToast({ title: t("subjects.toast.loadFailed"), description: errorMessage(err), color: "danger" });
    } finally {
      if (mine === seq.current) setLoading(false);
    }
  }, [tab, filters, t]);

  // Typing in a filter reloads after a short pause; the tab and selects reload at once through the same path.
  useEffect(() => {
    const timer = window.setTimeout(() => void load(), RELOAD_PAUSE_MS);
    return () => window.clearTimeout(timer);
  }, [load]);

  const tree = useMemo(() => buildSubjectTree(subjects), [subjects]);
  useEffect(() => {
    if (expandAll) setExpanded(parentCodes(tree));
  }, [tree, expandAll]);
  const rows = useMemo(() => visibleRows(tree, expanded), [tree, expanded]);

  const toggleAll = () => {
    if (expandAll) {
      setExpandAll(false);
      setExpanded(new Set());
    } else {
      setExpandAll(true);
      setExpanded(parentCodes(tree));
    }
  };

  const toggle = (code: string) =>
    setExpanded((prev) => {
      const next = new Set(prev);
      if (next.has(code)) next.delete(code);
      else next.add(code);
      return next;
    });

  const setFilter = (key: keyof Filters, value: string) => setFilters((f) => ({ ...f, [key]: value }));

  const { saving, fail, openDetail, save: write, remove: erase } = useRecordActions("subjects", () => void load());

  const openEdit = (s: Subject) =>
    openDetail(async () => setForm(subjectFormOf(await subjectsApi.detail(s.subjectId))));

  const save = async () => {
    if (!form) return;
    const problem = subjectProblem(form);
    if (problem) return showToast({ title: t(`subjects.toast.${problem}`), color: "warning" });
    const body = subjectBody(form);
    const editing = body.subjectId !== undefined;
    await write(
      editing,
      () => (editing ? subjectsApi.update(body) : subjectsApi.create(body)),
      () => setForm(undefined),
    );
  };

  const remove = (s: Subject) => erase(s.subjectId, () => subjectsApi.remove(s.subjectId));

  const initStandard = () =>
    runInit(() =>
      confirmAndRun(t("subjects.confirm.init"), subjectsApi.initStandard, {
        success: t("subjects.toast.initSuccess"),
        then: () => void load(),
        onError: (err) => fail("initFailed", err),
      }),
    );

  // ---- Drag and drop: the dragged code travels as plain text; every row takes
  // the drop so that a refused target can say why, but only valid ones light up.
  const onDragStart = (e: DragEvent, code: string) => {
    dragged.current = code;
    e.dataTransfer.setData("text/plain", code);
    e.dataTransfer.effectAllowed = "move";
  };
  const onDragOver = (e: DragEvent, code: string) => {
    e.preventDefault();
    const from = dragged.current;
    const ok = from !== undefined && dropVerdict(tree, from, code) === "ok";
    // A refused target still takes the drop (a "none" effect would swallow it) so that it can say why.
    e.dataTransfer.dropEffect = "move";
    setDropTarget(ok ? code : undefined);
  };
  const onDragEnd = () => {
    dragged.current = undefined;
    setDropTarget(undefined);
  };
  const onDrop = async (e: DragEvent, targetCode: string) => {
    e.preventDefault();
    const from = e.dataTransfer.getData("text/plain") || dragged.current || "";
    onDragEnd();
    const verdict = dropVerdict(tree, from, targetCode);
    if (verdict === "typeMismatch") return showToast({ title: t("subjects.toast.dragTypeMismatch"), color: "warning" });
    if (verdict === "descendant") return showToast({ title: t("subjects.toast.dragDescendant"), color: "warning" });
    if (verdict !== "ok") return;
    const source = findNode(tree, from)?.subject;
    const target = findNode(tree, targetCode)?.subject;
    if (!source || !target) return;
    await confirmAndRun(
      t("subjects.confirm.move", { source: str(source.subjectName), target: str(target.subjectName) }),
      () => subjectsApi.update(movedRecord(source, target)),
      { success: t("subjects.toast.dragSuccess"), then: () => void load(), onError: (err) => fail("dragFailed", err) },
    );
  };

  const columns = [
    "subjectCode",
    "subjectName",
    "subjectLevel",
    "parentCode",
    "subjectType",
    "direction",
    "isLeaf",
    "status",
    "actions",
  ];

  const row = (n: SubjectNode) => {
    const s = n.subject;
    const parent = str(s.parentCode).trim();
    const open = expanded.has(n.code);
    return (
      <tr
        key={n.code}
        data-testid="subject-row"
        data-code={n.code}
        className={`border-b border-default-100 ${dropTarget === n.code ? "bg-primary-100" : "hover:bg-default-50"}`}
        draggable
        onDragStart={(e) => onDragStart(e, n.code)}
        onDragOver={(e) => onDragOver(e, n.code)}
        onDragLeave={() => setDropTarget((c) => (c === n.code ? undefined : c))}
        onDragEnd={onDragEnd}
        onDrop={(e) => void onDrop(e, n.code)}
      >
        <td className="px-3 py-2 whitespace-nowrap">
          <span className="inline-flex items-center gap-1" style={{ paddingLeft: n.depth * INDENT_PX }}>
            <Tooltip content={t("subjects.dragToReparent")}>
              <span className="cursor-grab select-none text-default-400" aria-label={t("subjects.dragToReparent")}>
                ⠿
              </span>
            </Tooltip>
            {n.children.length > 0 ? (
              <button
                type="button"
                className="inline-block w-4 text-default-500"
                aria-label={t(open ? "subjects.collapse" : "subjects.expand")}
                aria-expanded={open}
                onClick={() => toggle(n.code)}
              >
                {open ? "▾" : "▸"}
              </button>
            ) : (
              <span className="inline-block w-4" />
            )}
            <span className="font-mono">{n.code}</span>
          </span>
        </td>
        <td className="px-3 py-2">{str(s.subjectName) || t("common.dash")}</td>
        <td className="px-3 py-2">{dict("subjectLevel", s.subjectLevel)}</td>
        <td className="px-3 py-2 font-mono">{parent === "" || parent === "0" ? t("common.dash") : parent}</td>
        <td className="px-3 py-2">{dict("subjectType", s.subjectType)}</td>
        <td className="px-3 py-2">{dict("direction", s.direction)}</td>
        <td className="px-3 py-2">{dict("isLeaf", s.isLeaf)}</td>
        <td className="px-3 py-2">
          <Chip size="sm" variant="flat" color={str(s.status) === "1" ? "success" : "default"}>
            {dict("status", s.status)}
          </Chip>
        </td>
        <td className="px-3 py-2 whitespace-nowrap">
          <Button size="sm" variant="light" onPress={() => void openEdit(s)}>
            {t("common.edit")}
          </Button>
          <Button size="sm" variant="light" onPress={() => setForm(newSubjectForm(tab, s))}>
            {t("common.add")}
          </Button>
          <Button size="sm" variant="light" color="danger" onPress={() => void remove(s)}>
            {t("common.delete")}
          </Button>
        </td>
      </tr>
    );
  };

  return (
    <div className="p-4">
      <PageHeader
        title={t("subjects.title")}
        description={t("subjects.description")}
        actions={
          <>
            <Button variant="flat" isLoading={initBusy} onPress={() => void initStandard()}>
              {t("subjects.initStandard")}
            </Button>
            <Button variant="flat" onPress={toggleAll}>
              {t(expandAll ? "subjects.collapseAll" : "subjects.expandAll")}
            </Button>
            <Button color="primary" onPress={() => setForm(newSubjectForm(tab))}>
              {t("subjects.addSubject")}
            </Button>
          </>
        }
      />
      <Tabs
        aria-label={t("subjects.tabsAriaLabel")}
        selectedKey={String(tab)}
        onSelectionChange={(k) => setTab(Number(k))}
        className="mb-3"
      >
        {TYPES.map((n) => (
          <Tab key={String(n)} title={t(`dict.subjectType.${n}`)} />
        ))}
      </Tabs>
      <div className="mb-3 flex flex-wrap items-end gap-2">
        {(["subjectCode", "subjectName", "parentCode"] as const).map((field) => (
          <FilterText
            key={field}
            ns="subjects"
            field={field}
            className="w-44"
            value={filters[field]}
            onValueChange={(v) => setFilter(field, v)}
          />
        ))}
        <FilterSelect
          labelled
          className="w-36"
          label={t("subjects.filter.direction")}
          placeholder={t("subjects.filter.allPlaceholder")}
          value={filters.direction}
          onChange={(v) => setFilter("direction", v)}
          items={DIRECTIONS.map((d) => ({ key: String(d), label: t(`dict.direction.${d}`) }))}
        />
        <StatusFilter
          label={t("subjects.filter.status")}
          placeholder={t("subjects.filter.allPlaceholder")}
          value={filters.status}
          onChange={(v) => setFilter("status", v)}
        />
        <SearchReset onSearch={() => void load()} onReset={() => setFilters(START_FILTERS)} />
      </div>
      <div className="overflow-x-auto rounded-large border border-default-200 bg-content1">
        <table className="w-full text-sm" aria-label={t("subjects.treeAriaLabel")}>
          <thead>
            <tr className="border-b border-default-200 bg-default-100 text-left text-xs text-default-600">
              {columns.map((c) => (
                <th key={c} className="px-3 py-2 font-semibold">
                  {t(`subjects.column.${c}`)}
                </th>
              ))}
            </tr>
          </thead>
          <tbody>
            {loading ? (
              <tr>
                <td colSpan={columns.length} className="px-3 py-6 text-center text-default-500">
                  {t("common.loading")}
                </td>
              </tr>
            ) : rows.length === 0 ? (
              <tr>
                <td colSpan={columns.length} className="px-3 py-6 text-center text-default-500">
                  {t("common.noData")}
                </td>
              </tr>
            ) : (
              rows.map(row)
            )}
          </tbody>
        </table>
      </div>
      {form ? (
        <SubjectDialog
          form={form}
          saving={saving}
          onChange={setForm}
          onSave={() => void save()}
          onClose={() => setForm(undefined)}
        />
      ) : null}
    </div>
  );
}

function SubjectDialog({
  form,
  saving,
  onChange,
  onSave,
  onClose,
}: {
  form: SubjectForm;
  saving: boolean;
  onChange: (f: SubjectForm) => void;
  onSave: () => void;
  onClose: () => void;
}) {
  const { t } = useTranslation("settings");
  const set = (patch: Partial<SubjectForm>) => onChange({ ...form, ...patch });
  const num = (keys: unknown) => {
    const v = firstKey(keys);
    return v === "" ? undefined : Number(v);
  };
  return (
    <FormDialog
      isOpen
      onClose={onClose}
      size="lg"
      scrollBehavior="inside"
      title={t(form.subjectId !== undefined ? "subjects.modal.editTitle" : "subjects.modal.addTitle")}
      cancelLabel={t("common.cancel")}
      confirmLabel={t("common.confirm")}
      busy={saving}
      onConfirm={onSave}
    >
      <Input
        label={t("subjects.modal.subjectCode")}
        placeholder={t("subjects.modal.subjectCodePlaceholder")}
        value={form.subjectCode}
        onValueChange={(v) => set({ subjectCode: v })}
      />
      <Input
        isRequired
        label={t("subjects.modal.subjectName")}
        placeholder={t("subjects.modal.subjectNamePlaceholder")}
        value={form.subjectName}
        onValueChange={(v) => set({ subjectName: v })}
      />
      <Select
        isRequired
        label={t("subjects.modal.subjectLevel")}
        placeholder={t("subjects.modal.subjectLevelPlaceholder")}
        selectedKeys={form.subjectLevel !== undefined ? [String(form.subjectLevel)] : []}
        onSelectionChange={(keys) => set({ subjectLevel: num(keys) })}
      >
        {LEVELS.map((l) => (
          <SelectItem key={String(l)}>{t(`dict.subjectLevel.${l}`)}</SelectItem>
        ))}
      </Select>
      <Input
        label={t("subjects.modal.parentCode")}
        placeholder={t("subjects.modal.parentCodePlaceholder")}
        value={form.parentCode}
        onValueChange={(v) => set({ parentCode: v })}
      />
      <Select
        isRequired
        label={t("subjects.modal.subjectType")}
        placeholder={t("subjects.modal.subjectTypePlaceholder")}
        selectedKeys={form.subjectType !== undefined ? [String(form.subjectType)] : []}
        onSelectionChange={(keys) => set({ subjectType: num(keys) })}
      >
        {TYPES.map((n) => (
          <SelectItem key={String(n)}>{t(`dict.subjectType.${n}`)}</SelectItem>
        ))}
      </Select>
      <RadioGroup
        isRequired
        orientation="horizontal"
        label={t("subjects.modal.direction")}
        value={form.direction !== undefined ? String(form.direction) : ""}
        onValueChange={(v) => set({ direction: Number(v) })}
      >
        {DIRECTIONS.map((d) => (
          <Radio key={d} value={String(d)}>
            {t(`dict.direction.${d}`)}
          </Radio>
        ))}
      </RadioGroup>
      <RadioGroup
        orientation="horizontal"
        label={t("subjects.modal.isLeaf")}
        value={String(form.isLeaf)}
        onValueChange={(v) => set({ isLeaf: Number(v) })}
      >
        {[0, 1].map((v) => (
          <Radio key={v} value={String(v)}>
            {t(`dict.isLeaf.${v}`)}
          </Radio>
        ))}
      </RadioGroup>
      <RadioGroup
        orientation="horizontal"
        label={t("subjects.modal.status")}
        value={String(form.status)}
        onValueChange={(v) => set({ status: Number(v) })}
      >
        {[1, 0].map((v) => (
          <Radio key={v} value={String(v)}>
            {t(`dict.status.${v}`)}
          </Radio>
        ))}
      </RadioGroup>
    </FormDialog>
  );
}
