/** "/settlement/center": the monthly overview, the summary by dimension and the transaction details, one tab each. */
import { Tab, Tabs } from "@heroui/react";
import { useTranslation } from "react-i18next";
import { PageHeader } from "../../core/ui/PageHeader";
import { OverviewTab } from "./components/OverviewTab";
import { SummaryTab } from "./components/SummaryTab";
import { TransactionsTab } from "./components/TransactionsTab";

export function SettlementCenterPage() {
  const { t } = useTranslation("settlement");
  return (
    <div className="p-4">
      <PageHeader title={t("title")} description={t("description")} />
      {/* Only the shown tab exists: a tab shown again starts from its defaults and loads. */}
      <Tabs aria-label={t("tabAria")} defaultSelectedKey="overview" destroyInactiveTabPanel>
        <Tab key="overview" title={t("tabs.overview")}>
          <OverviewTab />
        </Tab>
        <Tab key="summary" title={t("tabs.summary")}>
          <SummaryTab />
        </Tab>
        <Tab key="transactions" title={t("tabs.transactions")}>
          <TransactionsTab />
        </Tab>
      </Tabs>
    </div>
  );
}
