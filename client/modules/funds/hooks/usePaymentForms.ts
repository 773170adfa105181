import { useCallback, useEffect, useState } from "react";
import type { Selection } from "@heroui/react";
import { failWith } from "../../../core/actions/actions";
import { usePagedRows } from "../../../core/hooks/usePagedList";
import { accountApi, paymentFormApi, type PaymentForm, type PaymentFormFilter, type PaymentMethod } from "../api";

export const PAYMENT_PAGE_SIZE = 20;

/**
 * The payment forms under `filter`: any change of it loads page 1 at once;
 * every load clears the selection. `ids` resolves the selection ("all" is every
 * row of the page).
 */
export function usePaymentFormList(filter: PaymentFormFilter) {
  const [page, setPage] = useState(1);
  const [selection, setSelection] = useState<Selection>(new Set());
  const { rows, total, loading, fetch } = usePagedRows<PaymentForm>();
  const key = JSON.stringify(filter);
  const load = useCallback(
    (p: number) => {
      setPage(p);
      setSelection(new Set());
      void fetch(paymentFormApi.list(JSON.parse(key) as PaymentFormFilter, p, PAYMENT_PAGE_SIZE));
    },
    [key, fetch],
  );
  useEffect(() => load(1), [load]);
  const ids = (): string[] =>
    selection === "all" ? rows.map((r) => r.id) : Array.from(selection as Set<string>).map(String);
  return { page, rows, total, loading, selection, setSelection, load, ids };
}

export type PaymentFormList = ReturnType<typeof usePaymentFormList>;

/** The payment methods of the filter; a failure is a toast and an empty list. */
export function usePaymentMethods() {
  const [methods, setMethods] = useState<PaymentMethod[]>([]);
  useEffect(() => {
    accountApi.methods().then(setMethods, failWith());
  }, []);
  return methods;
}
