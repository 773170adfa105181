/** The settlement center's monthly overview: income and expense categories per month, in CNY. */
import { Button, Input } from "@heroui/react";
import { useCallback, useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { toastFailure } from "../../../core/actions/actions";
import { formatMoney } from "../../../core/api";
import { DataTable, type DataTableColumn } from "../../../core/ui/DataTable";
import { centerApi } from "../api";
import { OVERVIEW_CATEGORIES, overviewRows, type OverviewRow, type Unconverted } from "../rules";
import { TableSpinner } from "./StatCards";
import { UnconvertedNote } from "./UnconvertedNote";

type Row = OverviewRow & { id: string };

export function OverviewTab() {
  const { t } = useTranslation("settlement");
  const [fromMonth, setFromMonth] = useState("");
  const [toMonth, setToMonth] = useState("");
  const [rows, setRows] = useState<Row[]>([]);
  const [loading, setLoading] = useState(true);
  const [unconverted, setUnconverted] = useState<Unconverted | undefined>();
  const seq = useRef(0);

  const load = useCallback((from: string, to: string) => {
    const mine = ++seq.current;
    setLoading(true);
    centerApi.overview(from, to).then(
      (answer) => {
        if (mine !== seq.current) return;
        setRows(overviewRows(answer).map((r, i) => ({ ...r, id: `${r.month}-${i}` })));
        setUnconverted(answer.unconverted);
        setLoading(false);
      },
      (err: unknown) => {
        if (mine !== seq.current) return;
        toastFailure(err);
        setRows([]);
        setUnconverted(undefined);
        setLoading(false);
      },
    );
  }, []);

  // Shown: the months start empty; afterwards only Query reloads.
  useEffect(() => load("", ""), [load]);

  const columns: DataTableColumn<Row>[] = [
    { key: "month", label: t("overview.cols.month"), width: 100 },
    ...OVERVIEW_CATEGORIES.map(([key, label]): DataTableColumn<Row> => ({
      key,
      label: t(`overview.cols.${label}`),
      align: "end",
      render: (r) => formatMoney(r.amounts[key], "CNY"),
    })),
  ];

  return (
    <div data-testid="settlement-overview">
      <div className="mb-3 flex flex-wrap items-end gap-2">
        <Input
          className="w-44"
          size="sm"
          type="month"
          label={t("overview.fromDate")}
          labelPlacement="outside"
          placeholder=" "
          value={fromMonth}
          onValueChange={setFromMonth}
        />
        <Input
          className="w-44"
          size="sm"
          type="month"
          label={t("overview.toDate")}
          labelPlacement="outside"
          placeholder=" "
          value={toMonth}
          onValueChange={setToMonth}
        />
        <Button color="primary" onPress={() => load(fromMonth, toMonth)}>
          {t("overview.query")}
        </Button>
      </div>
      {loading ? null : <UnconvertedNote value={unconverted} />}
      {loading ? (
        <TableSpinner label={t("loading")} />
      ) : rows.length === 0 ? (
        <p className="p-6 text-center text-sm text-default-500">{t("overview.empty")}</p>
      ) : (
        <DataTable ariaLabel={t("tabs.overview")} columns={columns} rows={rows} />
      )}
    </div>
  );
}
