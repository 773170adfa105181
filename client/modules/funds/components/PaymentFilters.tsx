/** The filters both payment pages have: payment method, date range, search, and Reset. */
import { Button } from "@heroui/react";
import { useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { DateRange, FilterSelect, SearchField } from "../../../core/ui/FilterBar";
import type { PaymentMethod } from "../api";
import type { PaymentNs } from "./PaymentStatusChip";

export function usePaymentFilters() {
  const [methodId, setMethodId] = useState("");
  const [from, setFrom] = useState("");
  const [to, setTo] = useState("");
  const [search, setSearch] = useState("");
  const reset = () => {
    setMethodId("");
    setFrom("");
    setTo("");
    setSearch("");
  };
  return { methodId, setMethodId, from, setFrom, to, setTo, search, setSearch, reset };
}

export type PaymentFilterState = ReturnType<typeof usePaymentFilters>;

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
  filters: PaymentFilterState;
  /** Fields between the method and the dates (the request page's date type). */
  before?: ReactNode;
  /** Fields after the search (the request page's search type and remark). */
  after?: ReactNode;
  onReset: () => void;
}) {
  const { t } = useTranslation("funds");
  return (
    <>
      <FilterSelect
        className="w-40"
        label={t(`${ns}.filters.payMethod`)}
        placeholder={t(`${ns}.filters.payMethod`)}
        value={f.methodId}
        onChange={f.setMethodId}
        items={methods.map((m) => ({ key: m.id, label: m.name }))}
      />
      {before}
      <DateRange
        from={f.from}
        to={f.to}
        onFrom={f.setFrom}
        onTo={f.setTo}
        fromLabel={t("common.filters.fromDate")}
        toLabel={t("common.filters.toDate")}
      />
      <SearchField
        className="w-52"
        aria-label={t(`${ns}.filters.searchAria`)}
        placeholder={t(`${ns}.filters.searchPlaceholder`)}
        value={f.search}
        onValueChange={f.setSearch}
      />
      {after}
      <Button size="sm" variant="flat" onPress={onReset}>
        {t("common.reset")}
      </Button>
    </>
  );
}
