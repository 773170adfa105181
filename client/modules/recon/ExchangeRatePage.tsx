/** "/recon/exchange-rate": the day's published rate of each currency against CNY and the enterprise's own current rate. */
import { Button, Input, Spinner, Table, TableBody, TableCell, TableColumn, TableHeader, TableRow } from "@heroui/react";
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { failureText } from "../../core/actions/actions";
import { formatDateTime } from "../../core/api";
import { showToast } from "../../core/toast/toast";
import { PageHeader } from "../../core/ui/PageHeader";
import { exchangeRateApi } from "./api";
import { decideRate, editorStart, localToday, rowsAfterSave, type RateRow } from "./rules";

const shown = (v: unknown) => (v === null || v === undefined || v === "" ? "—" : String(v));

export function ExchangeRatePage() {
  const { t } = useTranslation("recon");
  const [day, setDay] = useState(localToday);
  const [rows, setRows] = useState<RateRow[]>([]);
  const [loading, setLoading] = useState(true);
  const [exporting, setExporting] = useState(false);
  /** The row being edited (its currency code) and the editor's text. */
  const [editing, setEditing] = useState<{ name: string; value: string } | null>(null);
  const [saving, setSaving] = useState<string | null>(null);
  const seq = useRef(0);

  const load = useCallback(
    (byday: string) => {
      const mine = ++seq.current;
      setLoading(true);
      exchangeRateApi.rates(byday).then(
        (r) => {
          if (mine !== seq.current) return;
          setRows(r);
          setLoading(false);
        },
        (err: unknown) => {
          if (mine !== seq.current) return;
          showToast({ title: t("exchangeRate.toast.loadFailed"), description: failureText(err), color: "danger" });
          setRows([]);
          setLoading(false);
        },
      );
    },
    [t],
  );

  useEffect(() => load(day), [load, day]);

  const confirm = async (row: RateRow) => {
    if (!editing) return;
    const decision = decideRate(row, editing.value);
    if (decision.kind === "invalid") {
      showToast({ title: t("exchangeRate.toast.rateInvalid"), color: "warning" });
      return;
    }
    setSaving(row.name);
    try {
      await exchangeRateApi.save(row, decision, day);
      showToast({
        title:
          decision.kind === "delete" ? t("exchangeRate.toast.deleteCustomRate") : t("exchangeRate.toast.saveSuccess"),
        color: "success",
      });
      setEditing(null);
      const next = rowsAfterSave(rows, row, decision);
      if (next) setRows(next);
      else load(day);
    } catch (err) {
      showToast({ title: t("exchangeRate.toast.saveFailed"), description: failureText(err), color: "danger" });
    } finally {
      setSaving(null);
    }
  };

  const exportDay = async () => {
    setExporting(true);
    try {
      await exchangeRateApi.exportDay(day, t("exchangeRate.exportFileName", { date: day }), (status) =>
        t("exchangeRate.toast.exportHttpFailed", { status }),
      );
    } catch (err) {
      showToast({ title: t("exchangeRate.toast.exportFailed"), description: failureText(err), color: "danger" });
    } finally {
      setExporting(false);
    }
  };

  // The table keeps the cells of an unchanged row object: rows are copied
  // whenever the editor changes so that the edited row draws its editor.
  const items = useMemo(
    () => (loading ? [] : rows.map((r) => ({ ...r, editor: editing?.name === r.name ? editing.value : null, saving }))),
    [loading, rows, editing, saving],
  );

  const myRateCell = (row: RateRow) => {
    if (editing?.name === row.name) {
      return (
        <div className="flex items-center justify-end gap-1" data-testid="rate-editor">
          <Input
            className="w-32"
            size="sm"
            type="number"
            autoFocus
            aria-label={t("exchangeRate.myRateAriaLabel")}
            value={editing.value}
            onValueChange={(value) => setEditing({ name: row.name, value })}
            onKeyDown={(e) => {
              if (e.key === "Enter") void confirm(row);
            }}
          />
          <Button size="sm" variant="flat" onPress={() => setEditing(null)}>
            {t("common.cancel")}
          </Button>
          <Button size="sm" color="primary" isLoading={saving === row.name} onPress={() => void confirm(row)}>
            {t("common.confirm")}
          </Button>
        </div>
      );
    }
    const own = row.myprice !== null && row.myprice !== undefined && row.myprice !== "";
    return (
      <Button
        size="sm"
        variant="light"
        color={own ? "default" : "primary"}
        data-testid="my-rate"
        onPress={() => setEditing({ name: row.name, value: editorStart(row) })}
      >
        {own ? String(row.myprice) : t("exchangeRate.setRate")} ✎
      </Button>
    );
  };

  return (
    <div className="p-4">
      <PageHeader
        title={t("exchangeRate.title")}
        description={t("exchangeRate.description")}
        actions={
          <>
            <Input
              className="w-44"
              size="sm"
              type="date"
              label={t("exchangeRate.rateDate")}
              value={day}
              onValueChange={(v) => {
                setEditing(null);
                setDay(v);
              }}
            />
            <Button color="primary" isLoading={exporting} onPress={() => void exportDay()} data-testid="rates-export">
              {t("common.export")}
            </Button>
          </>
        }
      />
      {!loading && rows.length === 0 ? (
        <div className="mb-3 rounded-medium border border-warning-200 bg-warning-50 px-3 py-2 text-sm text-warning-700">
          {t("exchangeRate.emptyHint")}
        </div>
      ) : null}
      <Table aria-label={t("exchangeRate.title")}>
        <TableHeader>
          <TableColumn key="symbol">{t("exchangeRate.column.currency")}</TableColumn>
          <TableColumn key="name">{t("exchangeRate.column.currencyCode")}</TableColumn>
          <TableColumn key="base">{t("exchangeRate.column.exchangeCurrency")}</TableColumn>
          <TableColumn key="price" align="end">
            {t("exchangeRate.column.officialRate")}
          </TableColumn>
          <TableColumn key="myprice" align="end">
            {t("exchangeRate.column.myRate")}
          </TableColumn>
          <TableColumn key="utctime">{t("exchangeRate.column.effectiveTime")}</TableColumn>
        </TableHeader>
        <TableBody
          items={items}
          isLoading={loading}
          loadingContent={<Spinner size="sm" />}
          emptyContent={loading ? " " : t("exchangeRate.noData")}
        >
          {(row) => (
            <TableRow key={row.name} data-currency={row.name}>
              <TableCell>{shown(row.symbol)}</TableCell>
              <TableCell>{shown(row.name)}</TableCell>
              <TableCell>{t("exchangeRate.exchangeCurrencyValue")}</TableCell>
              <TableCell>{shown(row.price)}</TableCell>
              <TableCell>{myRateCell(row)}</TableCell>
              <TableCell>{formatDateTime(row.utctime)}</TableCell>
            </TableRow>
          )}
        </TableBody>
      </Table>
    </div>
  );
}
