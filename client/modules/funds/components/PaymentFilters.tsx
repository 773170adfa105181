/** The filters both payment pages have: payment method, date range, search, and Reset. */
import { Button } from "@heroui/react";
import type { ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { ListFilters, type ListFilterState } from "../../../core/ui/FilterBar";
import type { PaymentMethod } from "../api";
import type { PaymentNs } from "./PaymentStatusChip";

export function PaymentFilters({
  ns,
  methods,
  filters: f,
  before,
  after,
  onReset,
}: {
  ns: PaymentNs;
  methods: PaymentMethod[];
  /** The pick is the payment method's id. */
  filters: ListFilterState;
  /** Fields between the method and the dates (the request page's date type). */
  before?: ReactNode;
  /** Fields after the search (the request page's search type and remark). */
  after?: ReactNode;
  onReset: () => void;
}) {
  const { t } = useTranslation("funds");
  return (
    <ListFilters
      values={f.values}
      onChange={f.change}
      pickItems={methods.map((m) => ({ key: m.id, label: m.name }))}
      afterPick={before}
      pickClassName="w-40"
      searchClassName="w-52"
      texts={{
        pick: t(`${ns}.filters.payMethod`),
        pickPlaceholder: t(`${ns}.filters.payMethod`),
        search: t(`${ns}.filters.searchAria`),
        searchPlaceholder: t(`${ns}.filters.searchPlaceholder`),
        from: t("common.filters.fromDate"),
        to: t("common.filters.toDate"),
      }}
    >
      {after}
      <Button size="sm" variant="flat" onPress={onReset}>
        {t("common.reset")}
      </Button>
    </ListFilters>
  );
}
