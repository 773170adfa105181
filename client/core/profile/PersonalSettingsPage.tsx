import { Card, CardBody, CardHeader, Chip, Tab, Tabs } from "@heroui/react";
import type { ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { getScopes, getSelectedOrgId, getUser, isSignedIn } from "../auth/session";
import { setLanguage } from "../i18n/i18n";
import { PageHeader } from "../ui/PageHeader";

function text(value: unknown): string | undefined {
  return typeof value === "string" && value !== "" ? value : typeof value === "number" ? String(value) : undefined;
}

/** The enterprise's name from the claim list `organization_data`, else the id itself. */
export function organizationName(
  claims: Record<string, unknown> | undefined,
  orgId: string | undefined,
): string | undefined {
  const list = claims?.organization_data;
  if (orgId && Array.isArray(list)) {
    const entry = list.find((o) => o && typeof o === "object" && String((o as { id?: unknown }).id) === orgId) as
      { name?: unknown } | undefined;
    const name = text(entry?.name);
    if (name) return name;
  }
  return orgId;
}

function Field({ label, value, dash }: { label: string; value: string | undefined; dash: string }) {
  return (
    <div className="flex flex-col gap-0.5">
      <dt className="text-xs text-default-500">{label}</dt>
      <dd className="break-all text-sm text-foreground">{value ?? dash}</dd>
    </div>
  );
}

function Section({ title, extra, children }: { title: string; extra?: ReactNode; children: ReactNode }) {
  return (
    <Card shadow="none" className="border border-divider">
      <CardHeader className="flex items-center justify-between gap-2">
        <h2 className="text-base font-semibold">{title}</h2>
        {extra}
      </CardHeader>
      <CardBody className="pt-0">{children}</CardBody>
    </Card>
  );
}

/** "/personal-settings": account facts from the token, the interface language and the granted scopes. */
export function PersonalSettingsPage() {
  const { t, i18n } = useTranslation("common");
  const claims = getUser();
  const orgId = getSelectedOrgId();
  const scopes = getScopes();
  const dash = t("personalSettings.dash");
  const signedIn = isSignedIn();
  const lang = i18n.language === "en-US" ? "en-US" : "zh-CN";

  return (
    <div className="flex max-w-4xl flex-col gap-4">
      <PageHeader title={t("personalSettings.title")} description={t("personalSettings.description")} />
      <Section
        title={t("personalSettings.account.title")}
        extra={
          <Chip size="sm" variant="flat" color={signedIn ? "success" : "default"}>
            {signedIn ? t("personalSettings.account.statusActive") : t("personalSettings.account.statusInactive")}
          </Chip>
        }
      >
        {claims ? (
          <dl className="grid grid-cols-1 gap-4 sm:grid-cols-2 lg:grid-cols-3">
            <Field label={t("personalSettings.account.name")} value={text(claims.name)} dash={dash} />
            <Field label={t("personalSettings.account.username")} value={text(claims.username)} dash={dash} />
            <Field label={t("personalSettings.account.email")} value={text(claims.email)} dash={dash} />
            <Field
              label={t("personalSettings.account.organization")}
              value={organizationName(claims, orgId)}
              dash={dash}
            />
            <Field label={t("personalSettings.account.orgId")} value={orgId} dash={dash} />
            <Field label={t("personalSettings.account.userId")} value={text(claims.sub)} dash={dash} />
          </dl>
        ) : (
          <p className="text-sm text-default-500">{t("personalSettings.account.notSignedIn")}</p>
        )}
      </Section>
      <Section title={t("personalSettings.preference.title")}>
        <div className="flex flex-col gap-2">
          <span className="text-sm text-default-600">{t("personalSettings.preference.language")}</span>
          <Tabs
            aria-label={t("personalSettings.preference.language")}
            selectedKey={lang}
            onSelectionChange={(key) => void setLanguage(key === "en-US" ? "en-US" : "zh-CN")}
            color="primary"
            size="sm"
          >
            <Tab key="zh-CN" title={t("personalSettings.preference.langZh")} />
            <Tab key="en-US" title={t("personalSettings.preference.langEn")} />
          </Tabs>
          <p className="text-xs text-default-500">{t("personalSettings.preference.languageHint")}</p>
        </div>
      </Section>
      <Section
        title={t("personalSettings.scopes.title")}
        extra={
          <Chip size="sm" variant="flat">
            {t("personalSettings.scopes.count", { count: scopes.length })}
          </Chip>
        }
      >
        {scopes.length ? (
          <div className="flex flex-wrap gap-2">
            {scopes.map((s) => (
              <Chip key={s} size="sm" variant="bordered">
                {s}
              </Chip>
            ))}
          </div>
        ) : (
          <p className="text-sm text-default-500">{t("personalSettings.scopes.empty")}</p>
        )}
      </Section>
    </div>
  );
}
