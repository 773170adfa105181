/** Pieces both report pages share: the report table, month and unit selects, the template choice and print styling. */
import { Chip, Select, SelectItem } from "@heroui/react";
import { useEffect, useMemo, useState } from "react";
import { useTranslation } from "react-i18next";
import { toastFailure } from "../../../../core/actions/actions";
import { parseAmount } from "../../../../core/api";
import { DataTable, type DataTableColumn } from "../../../../core/ui/DataTable";
import { firstKey } from "../../../../core/ui/FilterBar";
import { booksApi } from "../api";
import { AMOUNT_UNITS, str, TEMPLATE_TYPE_KEY } from "../reportForms";
import { formatReportAmount, monthOptions } from "../rules";

type Rec = Record<string, unknown>;
type Row = Rec & { id: string };

export type ReportNs = "reportItems" | "reportGenerate";

const NONE = "none";

/** The text of a template type: its name, the value itself when unknown, "—" when empty. */
export function useTemplateTypeText() {
  const { t } = useTranslation("ledger");
  return (value: unknown) => {
    const v = str(value);
    if (v === "") return "—";
    return TEMPLATE_TYPE_KEY[v] ? t(`templates.templateType.${TEMPLATE_TYPE_KEY[v]}`) : v;
  };
}

/** An item name indented 20 pixels per level below 1. */
export function IndentedName({ level, name }: { level: unknown; name: string }) {
  return <span style={{ paddingLeft: Math.max(0, (parseAmount(level) ?? 1) - 1) * 20 }}>{name}</span>;
}

/** Printing shows only the report card. */
export function PrintStyle() {
  return (
    <style>{`@media print {
  body * { visibility: hidden !important; }
  [data-print-report], [data-print-report] * { visibility: visible !important; }
  [data-print-report] { position: absolute; left: 0; top: 0; width: 100%; }
  [data-print-hide] { display: none !important; }
}`}</style>
  );
}

/** The lines of a report: item, line, current and comparison amounts in the unit, change with its rate. */
export function ReportTable({
  lines,
  unit,
  ns,
  loading,
}: {
  lines: Rec[];
  unit: string;
  ns: ReportNs;
  loading?: boolean;
}) {
  const { t } = useTranslation("ledger");
  const rows: Row[] = lines.map((l, i) => ({ ...l, id: `${str(l.itemId)}-${i}` }));
  const columns: DataTableColumn<Row>[] = [
    {
      key: "itemName",
      label: t(`${ns}.col.itemName`),
      render: (r) => <IndentedName level={r.itemLevel} name={str(r.itemName) || "—"} />,
    },
    { key: "lineNumber", label: t(`${ns}.col.lineNumber`), align: "center", render: (r) => str(r.lineNumber) || "—" },
    { key: "amount", label: t(`${ns}.col.amount`), align: "end", render: (r) => formatReportAmount(r.amount, unit) },
    {
      key: "comparisonAmount",
      label: t(`${ns}.col.comparisonAmount`),
      align: "end",
      render: (r) => formatReportAmount(r.comparisonAmount, unit),
    },
    {
      key: "changeAmount",
      label: t(`${ns}.col.change`),
      align: "end",
      render: (r) => {
        const change = parseAmount(r.changeAmount) ?? 0;
        const rate = str(r.changeRate);
        return (
          <span className="inline-flex items-center gap-2">
            <span className={change > 0 ? "text-success" : change < 0 ? "text-danger" : undefined}>
              {formatReportAmount(r.changeAmount, unit)}
            </span>
            {rate !== "" ? (
              <Chip size="sm" variant="flat" color={change >= 0 ? "success" : "danger"}>
                {rate}
              </Chip>
            ) : null}
          </span>
        );
      },
    },
  ];
  return (
    <DataTable
      ariaLabel={t(`${ns}.title`)}
      columns={columns}
      rows={rows}
      loading={loading}
      emptyText={t("common.empty")}
    />
  );
}

/** One of the thirteen months (or none, with `allowNone`). */
function MonthSelect({
  label,
  value,
  onChange,
  allowNone,
}: {
  label: string;
  value?: string;
  onChange: (v?: string) => void;
  allowNone?: boolean;
}) {
  const months = useMemo(() => monthOptions(), []);
  return (
    <Select
      size="sm"
      className="w-44"
      label={label}
      selectedKeys={value ? [value] : allowNone ? [NONE] : []}
      onSelectionChange={(keys) => {
        const v = firstKey(keys);
        onChange(v && v !== NONE ? v : undefined);
      }}
    >
      {[...(allowNone ? [{ value: NONE, label: "—" }] : []), ...months].map((m) => (
        <SelectItem key={m.value}>{m.label}</SelectItem>
      ))}
    </Select>
  );
}

function UnitSelect({ ns, value, onChange }: { ns: ReportNs; value: string; onChange: (v: string) => void }) {
  const { t } = useTranslation("ledger");
  return (
    <Select
      size="sm"
      className="w-36"
      label={t(`${ns}.fieldAmountUnit`)}
      selectedKeys={[value]}
      onSelectionChange={(keys) => {
        const v = firstKey(keys);
        if (v) onChange(v);
      }}
    >
      {AMOUNT_UNITS.map((u) => (
        <SelectItem key={u}>{t(`${ns}.amountUnit.${u}`)}</SelectItem>
      ))}
    </Select>
  );
}

/**
 * The templates (loaded once, the first one chosen and handed to `onFirst`
 * with the latest month), the period, the comparison period and the unit.
 */
export function useReportChoice(ns: ReportNs, onFirst?: (code: string, period: string) => void) {
  const { t } = useTranslation("ledger");
  const months = useMemo(() => monthOptions(), []);
  const [templates, setTemplates] = useState<Rec[]>([]);
  const [loadingTemplates, setLoadingTemplates] = useState(true);
  const [code, setCode] = useState<string | undefined>();
  const [period, setPeriod] = useState<string | undefined>(months[0].value);
  const [compare, setCompare] = useState<string | undefined>();
  const [unit, setUnit] = useState("1");
  const failText = t(`${ns}.loadTemplatesFailed`);

  useEffect(() => {
    booksApi.templates().then(
      (list) => {
        setTemplates(list);
        setLoadingTemplates(false);
        if (list[0]) {
          const first = str(list[0].templateCode);
          setCode(first);
          onFirst?.(first, months[0].value);
        }
      },
      (err: unknown) => {
        toastFailure(err, failText);
        setTemplates([]);
        setLoadingTemplates(false);
      },
    );
  }, [months, onFirst, failText]);

  return { months, templates, loadingTemplates, code, setCode, period, setPeriod, compare, setCompare, unit, setUnit };
}

export type ReportChoice = ReturnType<typeof useReportChoice>;

/** Period, comparison period and unit of a report. */
export function ReportPeriodFields({ ns, choice }: { ns: ReportNs; choice: ReportChoice }) {
  const { t } = useTranslation("ledger");
  return (
    <>
      <MonthSelect label={t(`${ns}.fieldPeriod`)} value={choice.period} onChange={choice.setPeriod} />
      <MonthSelect
        label={t(`${ns}.fieldComparePeriod`)}
        value={choice.compare}
        onChange={choice.setCompare}
        allowNone
      />
      <UnitSelect ns={ns} value={choice.unit} onChange={choice.setUnit} />
    </>
  );
}
