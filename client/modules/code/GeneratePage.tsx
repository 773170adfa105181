/** "/code/generate": pick a code rule, fill its business values and parameters, issue the next code; the history below. */
import { Button, Card, CardBody, CardHeader, Chip, Input, Select, SelectItem, Spinner } from "@heroui/react";
import { useCallback, useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { formatDateTime } from "../../core/api";
import { toastFailure } from "../../core/actions/actions";
import { useBusy } from "../../core/hooks/usePagedList";
import { toast } from "../../core/toast/toast";
import { DataTable, type DataTableColumn } from "../../core/ui/DataTable";
import { firstKey } from "../../core/ui/FilterBar";
import { PageHeader } from "../../core/ui/PageHeader";
import { generateApi } from "./api";
import {
  defaultValues,
  generationBody,
  generationProblem,
  HISTORY_PAGE_SIZE,
  historySlice,
  requestCode,
  ruleSubtitle,
  ruleTitle,
  type CodeRecord,
  type GenParam,
  type GenRule,
} from "./rules";

type HistoryRow = CodeRecord & { id: string | number };

const shown = (v: unknown) => (v === null || v === undefined || v === "" ? "—" : String(v));

/**
 * Required fields are marked, and the page's own checks report what is
 * missing: the fields never stay red after a value is restored (by Reset).
 */
export function GeneratePage() {
  const { t } = useTranslation("code");
  const [rules, setRules] = useState<GenRule[]>([]);
  const [rulesLoading, setRulesLoading] = useState(true);
  const [ruleId, setRuleId] = useState("");
  const [businessType, setBusinessType] = useState("");
  const [businessName, setBusinessName] = useState("");
  const [parentCode, setParentCode] = useState("");
  const [params, setParams] = useState<GenParam[]>([]);
  const [paramsLoading, setParamsLoading] = useState(false);
  const [values, setValues] = useState<Record<string, string>>({});
  const [code, setCode] = useState<string | null>(null);
  const [generating, runGenerate] = useBusy();
  const [history, setHistory] = useState<HistoryRow[]>([]);
  const [historyLoading, setHistoryLoading] = useState(true);
  const [page, setPage] = useState(1);
  /** Bumped to reload the history when neither the page nor the rule changes. */
  const [historyReloads, setHistoryReloads] = useState(0);
  const paramsSeq = useRef(0);
  const historySeq = useRef(0);

  const rule = rules.find((r) => r.id === ruleId);
  const historyCode = rule?.ruleCode || undefined;

  useEffect(() => {
    generateApi
      .rules()
      .then(setRules, (err: unknown) => toastFailure(err, t("generate.toast.rulesLoadFailed")))
      .finally(() => setRulesLoading(false));
  }, [t]);

  const loadHistory = useCallback(() => {
    const mine = ++historySeq.current;
    setHistoryLoading(true);
    generateApi.history(historyCode).then(
      (rows) => {
        if (mine !== historySeq.current) return;
        setHistory(rows.map((r, i) => ({ ...r, id: (r.id as string | number | undefined) ?? `row-${i}` })));
        setHistoryLoading(false);
      },
      (err: unknown) => {
        if (mine !== historySeq.current) return;
        toastFailure(err, t("generate.toast.historyLoadFailed"));
        setHistory([]);
        setHistoryLoading(false);
      },
    );
  }, [historyCode, t]);
  useEffect(() => {
    loadHistory();
  }, [loadHistory, page, historyReloads]);

  const chooseRule = (id: string) => {
    setCode(null);
    setRuleId(id);
    setPage(1);
    const next = rules.find((r) => r.id === id);
    setBusinessType(next?.businessType ?? "");
    const mine = ++paramsSeq.current;
    setParams([]);
    setValues({});
    if (!next) {
      setParamsLoading(false);
      return;
    }
    setParamsLoading(true);
    generateApi.params(requestCode(next)).then(
      (list) => {
        if (mine !== paramsSeq.current) return;
        setParams(list);
        setValues(defaultValues(list));
        setParamsLoading(false);
      },
      (err: unknown) => {
        if (mine !== paramsSeq.current) return;
        toastFailure(err, t("generate.toast.paramsLoadFailed"));
        setParamsLoading(false);
      },
    );
  };

  const afterGenerate = () => {
    setPage(1);
    setHistoryReloads((n) => n + 1);
  };

  const generate = () => {
    const form = { rule, businessType, businessName, parentCode, params, values };
    const problem = generationProblem(form);
    if (problem || !rule) {
      if (problem) toast.error(t(problem.key, problem.values));
      return;
    }
    void runGenerate(
      async () => {
        const answer = await generateApi.generate(generationBody(rule, form));
        if (answer.code) {
          setCode(answer.code);
          toast.success(t("generate.toast.generateSuccess"));
        } else {
          setCode(null);
          toast.error(answer.message ?? t("generate.toast.noCodeReturned"));
        }
        afterGenerate();
      },
      (err) => toastFailure(err, t("generate.toast.generateFailed")),
    );
  };

  const reset = () => {
    setBusinessName("");
    setParentCode("");
    setCode(null);
    setValues(defaultValues(params));
  };

  const columns: DataTableColumn<HistoryRow>[] = [
    {
      key: "generatedCode",
      label: t("generate.column.generatedCode"),
      render: (r) => <span className="font-mono">{shown(r.generatedCode)}</span>,
    },
    { key: "ruleCode", label: t("generate.column.ruleCode"), render: (r) => shown(r.ruleCode) },
    { key: "ruleName", label: t("generate.column.ruleName"), render: (r) => shown(r.ruleName) },
    { key: "businessName", label: t("generate.column.businessName"), render: (r) => shown(r.businessName) },
    { key: "operator", label: t("generate.column.operator"), render: (r) => shown(r.operator) },
    {
      key: "generatedTime",
      label: t("generate.column.generatedTime"),
      render: (r) => formatDateTime(r.generatedTime),
    },
  ];

  return (
    <div className="p-4" data-testid="code-generate-page">
      <PageHeader title={t("generate.title")} description={t("generate.description")} />
      <Card className="mb-4" shadow="sm">
        <CardHeader className="text-lg font-semibold">{t("generate.formTitle")}</CardHeader>
        <CardBody className="flex flex-col gap-4">
          <div className="grid grid-cols-1 gap-3 md:grid-cols-2">
            <Select
              label={t("generate.ruleLabel")}
              isRequired
              validationBehavior="aria"
              isLoading={rulesLoading}
              placeholder={rulesLoading ? t("generate.ruleLoadingPlaceholder") : t("generate.rulePlaceholder")}
              selectedKeys={ruleId ? [ruleId] : []}
              onSelectionChange={(keys) => chooseRule(firstKey(keys))}
              data-testid="code-rule-select"
            >
              {rules.map((r) => (
                <SelectItem key={r.id} textValue={ruleTitle(r)}>
                  <div className="flex flex-col">
                    <span>{ruleTitle(r)}</span>
                    <span className="text-xs text-default-500">{ruleSubtitle(r)}</span>
                  </div>
                </SelectItem>
              ))}
            </Select>
            <Input
              label={t("generate.businessType")}
              isRequired
              validationBehavior="aria"
              placeholder={t("generate.businessTypePlaceholder")}
              value={businessType}
              onValueChange={setBusinessType}
            />
            <Input
              label={t("generate.businessName")}
              isRequired
              validationBehavior="aria"
              placeholder={t("generate.businessNamePlaceholder")}
              value={businessName}
              onValueChange={setBusinessName}
            />
            <Input
              label={t("generate.parentCode")}
              placeholder={t("generate.parentCodePlaceholder")}
              value={parentCode}
              onValueChange={setParentCode}
            />
          </div>
          {rule ? (
            <section data-testid="code-rule-params">
              <h3 className="mb-2 text-base font-semibold">{t("generate.ruleParams")}</h3>
              {paramsLoading ? (
                <Spinner size="sm" />
              ) : params.filter((p) => p.key).length === 0 ? (
                <p className="text-sm text-default-500">{t("generate.noParams")}</p>
              ) : (
                <div className="grid grid-cols-1 gap-3 md:grid-cols-2">
                  {params
                    .filter((p) => p.key)
                    .map((p) => (
                      <Input
                        key={p.id || p.key}
                        label={p.key}
                        isRequired={p.required}
                        validationBehavior="aria"
                        type={p.type === "NUMBER" ? "number" : "text"}
                        placeholder={t("generate.paramPlaceholder", { name: p.key })}
                        value={values[p.key] ?? ""}
                        onValueChange={(v) => setValues((old) => ({ ...old, [p.key]: v }))}
                        endContent={
                          p.required ? (
                            <Chip size="sm" variant="flat" color="warning">
                              {t("generate.required")}
                            </Chip>
                          ) : null
                        }
                      />
                    ))}
                </div>
              )}
            </section>
          ) : null}
          <div className="flex gap-2">
            <Button color="primary" isLoading={generating} onPress={generate}>
              {t("generate.generateButton")}
            </Button>
            <Button variant="flat" onPress={reset}>
              {t("generate.reset")}
            </Button>
          </div>
          {code !== null ? (
            <div className="flex flex-col gap-1">
              <span className="text-sm text-default-500">{t("generate.resultLabel")}</span>
              <div
                className="select-all rounded-medium border border-success bg-success-50 px-3 py-2 font-mono text-lg text-success"
                data-testid="code-generated"
              >
                {code}
              </div>
            </div>
          ) : null}
        </CardBody>
      </Card>
      <Card shadow="sm">
        <CardHeader className="gap-2">
          <span className="text-lg font-semibold">{t("generate.historyTitle")}</span>
          {rule ? (
            <span className="text-sm text-default-500">
              {t("generate.historyRuleHint", { rule: rule.ruleCode || rule.ruleName })}
            </span>
          ) : null}
        </CardHeader>
        <CardBody>
          <DataTable
            ariaLabel={t("generate.historyAriaLabel")}
            columns={columns}
            rows={historySlice(history, page)}
            loading={historyLoading}
            emptyText={t("generate.historyEmpty")}
            page={page}
            pageSize={HISTORY_PAGE_SIZE}
            total={history.length}
            onPageChange={setPage}
          />
        </CardBody>
      </Card>
    </div>
  );
}
