/** "/accounting/periods": the periods as cards, their dialog, the twelve months of a year, closing, reopening and export. */
import { Button, Card, CardBody, Chip, Input, Spinner } from "@heroui/react";
import { useCallback, useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { errorMessage, formatDate } from "../../../core/api";
import { runAction } from "../../../core/actions/actions";
import { useBusy } from "../../../core/hooks/usePagedList";
import { showToast } from "../../../core/toast/toast";
import { FormDialog } from "../../../core/ui/FormDialog";
import { PageHeader } from "../../../core/ui/PageHeader";
import { periodsApi } from "./api";
import { RequiredText } from "./fields";
import { dateInput, periodProblem, periodStatusView, str, validYear, type PeriodForm, type Rec } from "./rules";
import { useRecordActions } from "./useRecordActions";

const EMPTY_FORM: PeriodForm = { periodCode: "", periodName: "", startDate: "", endDate: "" };

export function PeriodsPage() {
  const { t } = useTranslation("settings");
  const [periods, setPeriods] = useState<Rec[]>([]);
  const [loading, setLoading] = useState(true);
  const [form, setForm] = useState<PeriodForm | undefined>();
  const [year, setYear] = useState<string | undefined>();
  const [yearBusy, runYear] = useBusy();
  const [busyId, setBusyId] = useState<string | undefined>();
  const [exporting, runExport] = useBusy();
  const [reopening, setReopening] = useState<{ period: Rec; reason: string } | undefined>();

  const load = useCallback(async () => {
    setLoading(true);
    try {
      setPeriods(await periodsApi.list());
    } catch (err) {
      setPeriods([]);
      showToast({ title: t("periods.toast.loadFailed"), description: errorMessage(err), color: "danger" });
    } finally {
      setLoading(false);
    }
  }, [t]);

  useEffect(() => {
    void load();
  }, [load]);

  const { saving, fail, openDetail, save: write, remove: erase } = useRecordActions("periods", () => void load());

  const openEdit = (p: Rec) =>
    openDetail(async () => {
      const d = await periodsApi.detail(p.periodId);
      setForm({
        periodId: d.periodId ?? p.periodId,
        periodCode: str(d.periodCode),
        periodName: str(d.periodName),
        startDate: dateInput(d.startDate),
        endDate: dateInput(d.endDate),
      });
    });

  const save = async () => {
    if (!form) return;
    const problem = periodProblem(form);
    if (problem) return showToast({ title: t(`periods.toast.${problem}`), color: "warning" });
    const body: Rec = {
      periodCode: form.periodCode.trim(),
      periodName: form.periodName.trim(),
      startDate: form.startDate,
      endDate: form.endDate,
    };
    const editing = form.periodId !== undefined;
    await write(
      editing,
      () => (editing ? periodsApi.update({ periodId: form.periodId, ...body }) : periodsApi.create(body)),
      () => setForm(undefined),
    );
  };

  /** Close or reopen: one card busy at a time, its id the marker. */
  const closeOrReopen = async (p: Rec, action: "close" | "reopen", reason = "") => {
    const key = action === "close" ? "closing" : "unclosing";
    const code = str(p.periodCode);
    setBusyId(str(p.periodId));
    await runAction(() => (action === "close" ? periodsApi.close(code) : periodsApi.reopen(code, reason.trim())), {
      success: t(`periods.toast.${key}Success`),
      then: () => {
        setReopening(undefined);
        void load();
      },
      onError: (err) => fail(`${key}Failed`, err),
    });
    setBusyId(undefined);
  };

  const askClose = (p: Rec) => {
    if (window.confirm(t("periods.confirm.closing", { name: str(p.periodName) }))) void closeOrReopen(p, "close");
  };

  // Reopening asks for the reason in a dialog, preset to the standard text in
  // the interface language of the moment.
  const askReopen = (p: Rec) => setReopening({ period: p, reason: t("periods.unclosingReason") });

  const remove = (p: Rec) => erase(p.periodId, () => periodsApi.remove(p.periodId));

  const initYear = async () => {
    const y = validYear(year ?? "");
    if (y === undefined) return showToast({ title: t("periods.toast.yearInvalid"), color: "warning" });
    await runYear(() =>
      runAction(() => periodsApi.initByYear(y), {
        success: t("periods.toast.initSuccess", { year: y }),
        then: () => {
          setYear(undefined);
          void load();
        },
        onError: (err) => fail("initFailed", err),
      }),
    );
  };

  const exportAll = () =>
    runExport(
      () => periodsApi.exportAll(),
      (err) => fail("exportFailed", err),
    );

  return (
    <div className="p-4">
      <PageHeader
        title={t("periods.title")}
        description={t("periods.description")}
        actions={
          <>
            <Button variant="flat" isLoading={exporting} onPress={() => void exportAll()} data-testid="periods-export">
              {t("periods.exportBtn")}
            </Button>
            <Button variant="flat" onPress={() => setYear(String(new Date().getFullYear()))}>
              {t("periods.initByYear")}
            </Button>
            <Button color="primary" onPress={() => setForm({ ...EMPTY_FORM })}>
              {t("periods.addPeriod")}
            </Button>
          </>
        }
      />
      {loading ? (
        <div className="flex items-center gap-2 py-8 text-default-500">
          <Spinner size="sm" />
          {t("periods.loading")}
        </div>
      ) : periods.length === 0 ? (
        <p className="py-8 text-center text-default-500">{t("periods.empty")}</p>
      ) : (
        <div className="grid grid-cols-1 gap-3 sm:grid-cols-2 lg:grid-cols-3 xl:grid-cols-4">
          {periods.map((p, i) => {
            const view = periodStatusView(p.periodStatus);
            const id = str(p.periodId);
            const busy = busyId !== undefined && busyId === id;
            return (
              <Card key={id || `p-${i}`} data-testid="period-card" data-code={str(p.periodCode)} shadow="sm">
                <CardBody className="gap-2">
                  <div className="flex flex-wrap items-center gap-2">
                    <span className="font-semibold">{str(p.periodName) || t("common.dash")}</span>
                    {str(p.isCurrent) === "1" ? (
                      <Chip size="sm" color="primary" variant="flat">
                        {t("periods.current")}
                      </Chip>
                    ) : null}
                    <Chip size="sm" color={view.color} variant="flat" data-testid="period-status">
                      {t(`periods.${view.key}`)}
                    </Chip>
                  </div>
                  <span className="text-sm text-default-500">
                    {t("periods.codeLabel", { code: str(p.periodCode) })}
                  </span>
                  <span className="text-sm text-default-500">
                    {t("periods.dateRange", { start: formatDate(p.startDate), end: formatDate(p.endDate) })}
                  </span>
                  <div className="flex flex-wrap gap-1">
                    <Button size="sm" variant="flat" onPress={() => void openEdit(p)}>
                      {t("periods.modify")}
                    </Button>
                    {view.action === "close" ? (
                      <Button size="sm" variant="flat" color="warning" isLoading={busy} onPress={() => askClose(p)}>
                        {t("periods.closing")}
                      </Button>
                    ) : null}
                    {view.action === "reopen" ? (
                      <Button size="sm" variant="flat" color="success" isLoading={busy} onPress={() => askReopen(p)}>
                        {t("periods.unclosing")}
                      </Button>
                    ) : null}
                    <Button size="sm" variant="flat" color="danger" isDisabled={busy} onPress={() => void remove(p)}>
                      {t("periods.delete")}
                    </Button>
                  </div>
                </CardBody>
              </Card>
            );
          })}
        </div>
      )}

      <FormDialog
        isOpen={form !== undefined}
        onClose={() => setForm(undefined)}
        title={t(form?.periodId !== undefined ? "periods.modal.editTitle" : "periods.modal.addTitle")}
        cancelLabel={t("periods.cancel")}
        confirmLabel={t("common.confirm")}
        busy={saving}
        onConfirm={() => void save()}
      >
        {(["periodCode", "periodName"] as const).map((field) => (
          <RequiredText
            key={field}
            ns="periods"
            field={field}
            value={form?.[field] ?? ""}
            onValueChange={(v) => form && setForm({ ...form, [field]: v })}
          />
        ))}
        {(["startDate", "endDate"] as const).map((field) => (
          <Input
            key={field}
            isRequired
            type="date"
            label={t(`periods.modal.${field}`)}
            placeholder=" "
            value={form?.[field] ?? ""}
            onValueChange={(v) => form && setForm({ ...form, [field]: v })}
          />
        ))}
      </FormDialog>

      <FormDialog
        isOpen={reopening !== undefined}
        onClose={() => setReopening(undefined)}
        title={t("periods.unclosing")}
        cancelLabel={t("periods.cancel")}
        confirmLabel={t("common.confirm")}
        busy={reopening !== undefined && busyId === str(reopening.period.periodId)}
        onConfirm={() => reopening && void closeOrReopen(reopening.period, "reopen", reopening.reason)}
      >
        <p>{t("periods.confirm.unclosing", { name: str(reopening?.period.periodName) })}</p>
        <Input
          isRequired
          label={t("periods.reasonLabel")}
          value={reopening?.reason ?? ""}
          onValueChange={(v) => reopening && setReopening({ ...reopening, reason: v })}
        />
      </FormDialog>

      <FormDialog
        isOpen={year !== undefined}
        onClose={() => setYear(undefined)}
        title={t("periods.yearModal.title")}
        cancelLabel={t("periods.cancel")}
        confirmLabel={t("common.confirm")}
        busy={yearBusy}
        onConfirm={() => void initYear()}
      >
        <Input
          type="number"
          label={t("periods.yearModal.year")}
          placeholder={t("periods.yearModal.yearPlaceholder")}
          value={year ?? ""}
          onValueChange={setYear}
        />
        <p className="text-sm text-default-500">{t("periods.yearModal.hint")}</p>
      </FormDialog>
    </div>
  );
}
