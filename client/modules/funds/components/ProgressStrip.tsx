import { useTranslation } from "react-i18next";
import { formatDateTime } from "../../../core/api";
import type { PaymentFormDetail } from "../api";
import { currentStep } from "../rules";
import { dash } from "./PaymentDetail";

/** The request's way: submitted, audited, paid, done; the steps passed are ticked. */
export function ProgressStrip({ form }: { form: PaymentFormDetail }) {
  const { t } = useTranslation("funds");
  const step = currentStep(form.status);
  const steps = [
    { label: t("paymentRequest.steps.submit"), who: form.applicant, when: form.appliedAt },
    { label: t("paymentRequest.steps.audit"), who: form.reviewer, when: form.reviewedAt },
    { label: t("paymentRequest.steps.pay") },
    { label: t("paymentRequest.steps.done") },
  ];
  return (
    <ol className="flex items-start" data-testid="progress-strip">
      {steps.map((s, i) => {
        const n = i + 1;
        const passed = n < step;
        const current = n === step;
        return (
          <li key={s.label} className="flex flex-1 items-start">
            <div className="flex flex-col items-center text-center">
              <span
                className={`flex h-7 w-7 items-center justify-center rounded-full border text-sm ${
                  passed
                    ? "border-success text-success"
                    : current
                      ? "border-primary bg-primary text-primary-foreground"
                      : "border-default-300 text-default-400"
                }`}
                data-state={passed ? "passed" : current ? "current" : "later"}
              >
                {passed ? "✓" : n}
              </span>
              <span className="mt-1 text-xs font-medium">{s.label}</span>
              {s.who || s.when ? (
                <span className="text-xs text-default-500">
                  {dash(s.who)}
                  <br />
                  {formatDateTime(s.when)}
                </span>
              ) : null}
            </div>
            {i < steps.length - 1 ? (
              <div className={`mx-1 mt-3.5 h-0.5 flex-1 ${passed ? "bg-success" : "bg-default-200"}`} />
            ) : null}
          </li>
        );
      })}
    </ol>
  );
}
