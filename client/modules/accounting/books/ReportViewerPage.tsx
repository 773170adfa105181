/** "/accounting/report/items": one tab per report template; a tab shows its report for the chosen months and unit. */
import { Button, Spinner, Tab, Tabs } from "@heroui/react";
import { useCallback, useState } from "react";
import { useTranslation } from "react-i18next";
import { toastFailure } from "../../../core/actions/actions";
import { PageHeader } from "../../../core/ui/PageHeader";
import { booksApi } from "./api";
import { PrintStyle, ReportPeriodFields, ReportTable, useReportChoice } from "./components/ReportParts";
import { str } from "./reportForms";
import { byLineNumber } from "./rules";

type Rec = Record<string, unknown>;

export function ReportViewerPage() {
  const { t } = useTranslation("ledger");
  const [lines, setLines] = useState<Rec[]>([]);
  const [querying, setQuerying] = useState(false);
  const [shownUnit, setShownUnit] = useState("1");

  const query = useCallback(
    async (templateCode: string | undefined, p: string | undefined, c: string | undefined, u: string) => {
      if (!templateCode || !p) return;
      setQuerying(true);
      try {
        const body: Rec = { period: p, templateCode, amountUnit: u };
        if (c) body.comparePeriod = c;
        setLines(byLineNumber(await booksApi.generate(body)));
        setShownUnit(u);
      } catch (err) {
        toastFailure(err, t("reportItems.loadReportFailed"));
        setLines([]);
      } finally {
        setQuerying(false);
      }
    },
    [t],
  );
  const showFirst = useCallback((first: string, p: string) => void query(first, p, undefined, "1"), [query]);
  const choice = useReportChoice("reportItems", showFirst);
  const { templates, loadingTemplates, code, setCode, period, compare, unit } = choice;

  return (
    <div className="p-4">
      <PrintStyle />
      <div data-print-hide>
        <PageHeader title={t("reportItems.title")} description={t("reportItems.description")} />
      </div>
      {loadingTemplates ? (
        <Spinner size="sm" label={t("common.loading")} />
      ) : templates.length === 0 ? (
        <p className="text-sm text-default-500">{t("reportItems.emptyTemplates")}</p>
      ) : (
        <div data-print-hide>
          <Tabs
            aria-label={t("reportItems.tabsAriaLabel")}
            selectedKey={code}
            onSelectionChange={(key) => {
              const k = String(key);
              setCode(k);
              void query(k, period, compare, unit);
            }}
          >
            {templates.map((x) => (
              <Tab key={str(x.templateCode)} title={str(x.templateName)} />
            ))}
          </Tabs>
        </div>
      )}
      <div className="my-3 flex flex-wrap items-end gap-2" data-print-hide>
        <ReportPeriodFields ns="reportItems" choice={choice} />
        <Button color="primary" onPress={() => void query(code, period, compare, unit)}>
          {t("reportItems.query")}
        </Button>
        <Button variant="flat" onPress={() => window.print()}>
          {t("reportItems.print")}
        </Button>
      </div>
      <div data-print-report>
        <ReportTable lines={lines} unit={shownUnit} ns="reportItems" loading={querying} />
      </div>
    </div>
  );
}
