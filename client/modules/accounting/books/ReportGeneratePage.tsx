/** "/accounting/report/generate": validate and generate one report for a month (with an optional comparison), then print it. */
import { Button, Card, CardBody, Select, SelectItem, Spinner } from "@heroui/react";
import { useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { runAction, toastFailure } from "../../../core/actions/actions";
import { toast } from "../../../core/toast/toast";
import { firstKey } from "../../../core/ui/FilterBar";
import { PageHeader } from "../../../core/ui/PageHeader";
import { booksApi } from "./api";
import { PrintStyle, ReportPeriodFields, ReportTable, useReportChoice } from "./components/ReportParts";
import { str } from "./reportForms";
import { byLineNumber } from "./rules";

type Rec = Record<string, unknown>;

interface Report {
  lines: Rec[];
  unit: string;
  period: string;
  title: string;
}

export function ReportGeneratePage() {
  const { t } = useTranslation("ledger");
  const choice = useReportChoice("reportGenerate");
  const { months, templates, loadingTemplates, code, setCode, period, compare, unit } = choice;
  const [generating, setGenerating] = useState(false);
  const [report, setReport] = useState<Report | undefined>();

  const validate = () => {
    if (!code) return toast.error(t("reportGenerate.validateSelectTemplateFirst"));
    void runAction(() => booksApi.validate(code, period), {
      success: t("reportGenerate.validatePass"),
      failure: t("reportGenerate.validateFailed"),
    });
  };

  const generate = async () => {
    if (!code) return toast.error(t("reportGenerate.generateSelectTemplateFirst"));
    if (!period) return toast.error(t("reportGenerate.generateSelectPeriodFirst"));
    setGenerating(true);
    try {
      const body: Rec = {
        templateCode: code,
        period,
        amountUnit: unit,
        includeComparison: compare !== undefined,
        includeChartData: true,
      };
      if (compare) body.comparePeriod = compare;
      const lines = await booksApi.generate(body);
      const tpl = templates.find((x) => str(x.templateCode) === code);
      setReport({
        lines: byLineNumber(lines),
        unit,
        period: months.find((m) => m.value === period)?.label ?? period,
        title: tpl ? str(tpl.templateName) : t("reportGenerate.defaultReportTitle"),
      });
      toast.success(t("reportGenerate.generateSuccess"));
    } catch (err) {
      toastFailure(err, t("reportGenerate.generateFailed"));
      setReport(undefined);
    } finally {
      setGenerating(false);
    }
  };

  let body: ReactNode;
  if (generating) {
    body = (
      <Card>
        <CardBody className="items-center py-10">
          <Spinner label={t("reportGenerate.generatingLabel")} />
        </CardBody>
      </Card>
    );
  } else if (report) {
    body = (
      <Card data-print-report data-testid="report-card">
        <CardBody>
          <h2 className="text-center text-xl font-bold">{report.title}</h2>
          <p className="mb-3 text-center text-sm text-default-500">
            {t("reportGenerate.reportSubtitle", {
              period: report.period,
              unit: t(`reportGenerate.amountUnit.${report.unit}`),
            })}
          </p>
          <ReportTable lines={report.lines} unit={report.unit} ns="reportGenerate" />
        </CardBody>
      </Card>
    );
  } else {
    body = (
      <Card>
        <CardBody className="py-10 text-center text-default-500">{t("reportGenerate.placeholderHint")}</CardBody>
      </Card>
    );
  }

  return (
    <div className="p-4">
      <PrintStyle />
      <div data-print-hide>
        <PageHeader title={t("reportGenerate.title")} description={t("reportGenerate.description")} />
        <Card className="mb-4">
          <CardBody className="flex flex-row flex-wrap items-end gap-2">
            <Select
              size="sm"
              className="w-56"
              label={t("reportGenerate.fieldTemplate")}
              isLoading={loadingTemplates}
              selectedKeys={code ? [code] : []}
              onSelectionChange={(keys) => setCode(firstKey(keys) || undefined)}
            >
              {templates.map((x) => (
                <SelectItem key={str(x.templateCode)}>{str(x.templateName)}</SelectItem>
              ))}
            </Select>
            <ReportPeriodFields ns="reportGenerate" choice={choice} />
            <Button color="success" onPress={validate}>
              {t("reportGenerate.validate")}
            </Button>
            <Button color="primary" isLoading={generating} onPress={() => void generate()}>
              {t("reportGenerate.generate")}
            </Button>
            {report ? (
              <Button variant="flat" onPress={() => window.print()}>
                {t("reportGenerate.print")}
              </Button>
            ) : null}
          </CardBody>
        </Card>
      </div>
      {body}
    </div>
  );
}
