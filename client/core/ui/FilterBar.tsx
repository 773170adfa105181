/**
 * The filter row above a list: its fields, then Search and Reset; the fields
 * that rows share (a from–to date range, a clearable search field, a select of
 * one item or all); and the row of a dated list (one pick, a search, a date
 * range) with its state.
 */
import { Button, Input, Select, SelectItem, type InputProps } from "@heroui/react";
import { Fragment, useCallback, useState, type ReactNode } from "react";

/** The one key of a single selection (HeroUI's `Selection`), or `fallback` when nothing is selected. */
export function firstKey(keys: unknown, fallback = ""): string {
  if (keys === "all" || keys === null || keys === undefined) return fallback;
  const v = Array.from(keys as Iterable<unknown>)[0];
  return v === undefined ? fallback : String(v);
}

/** The fields of the row and its two actions. */
export interface FilterBarProps {
  children: ReactNode;
  searchLabel: string;
  resetLabel: string;
  onSearch: () => void;
  onReset: () => void;
  /** Buttons after Reset (an export, a create). */
  extra?: ReactNode;
  testId?: string;
}

/** A wrapping row of filter fields aligned at their foot, then Search (primary) and Reset. */
export function FilterBar({ children, searchLabel, resetLabel, onSearch, onReset, extra, testId }: FilterBarProps) {
  return (
    <div className="mb-3 flex flex-wrap items-end gap-2" data-testid={testId}>
      {children}
      <FilterActions searchLabel={searchLabel} resetLabel={resetLabel} onSearch={onSearch} onReset={onReset} />
      {extra}
    </div>
  );
}

/** Search (primary) and Reset, for a filter row laid out by its page (a list's toolbar, a row with a popover). */
export function FilterActions({
  searchLabel,
  resetLabel,
  onSearch,
  onReset,
  size,
}: Pick<FilterBarProps, "searchLabel" | "resetLabel" | "onSearch" | "onReset"> & { size?: "sm" | "md" }) {
  return (
    <>
      <Button color="primary" size={size} onPress={onSearch}>
        {searchLabel}
      </Button>
      <Button variant="flat" size={size} onPress={onReset}>
        {resetLabel}
      </Button>
    </>
  );
}

/** Both dates and their labels. */
export interface DateRangeProps {
  from: string;
  to: string;
  onFrom: (v: string) => void;
  onTo: (v: string) => void;
  /** Accessible names, or visible labels with `labelled`. */
  fromLabel: string;
  toLabel: string;
  labelled?: boolean;
  className?: string;
}

/** From and to date fields (YYYY-MM-DD texts, "" for none). */
export function DateRange({
  from,
  to,
  onFrom,
  onTo,
  fromLabel,
  toLabel,
  labelled,
  className = "w-40",
}: DateRangeProps) {
  const label = (text: string) => (labelled ? { label: text } : { "aria-label": text });
  return (
    <>
      <Input className={className} size="sm" type="date" {...label(fromLabel)} value={from} onValueChange={onFrom} />
      <Input className={className} size="sm" type="date" {...label(toLabel)} value={to} onValueChange={onTo} />
    </>
  );
}

/** The clearable search field of a filter row. */
export function SearchField(props: InputProps) {
  return <Input size="sm" isClearable {...props} />;
}

/** The items to pick from and the pick. */
export interface FilterSelectProps {
  className: string;
  label: string;
  placeholder?: string;
  /** The chosen key, "" for none (all). */
  value: string;
  onChange: (v: string) => void;
  items: { key: string; label: ReactNode }[];
  /** Shows `label` above the field rather than only to assistive technology. */
  labelled?: boolean;
}

/** A filter row's pick of one item, or none. */
export function FilterSelect({ className, label, placeholder, value, onChange, items, labelled }: FilterSelectProps) {
  return (
    <Select
      className={className}
      size="sm"
      {...(labelled ? { label } : { "aria-label": label })}
      placeholder={placeholder}
      selectedKeys={value ? [value] : []}
      onSelectionChange={(keys) => onChange(firstKey(keys))}
    >
      {items.map((i) => (
        <SelectItem key={i.key}>{i.label}</SelectItem>
      ))}
    </Select>
  );
}

/** What a dated list is filtered by: one pick (a fee item, a source, a method), a search text and a date range; "" for none. */
export interface ListFilterValues {
  pick: string;
  search: string;
  from: string;
  to: string;
}

export const NO_LIST_FILTERS: ListFilterValues = { pick: "", search: "", from: "", to: "" };

/** The state of a `ListFilters` row: its values, a change of some of them, and a reset to where it started. */
export function useListFilters(initial: ListFilterValues = NO_LIST_FILTERS) {
  const [start] = useState(initial);
  const [values, setValues] = useState(initial);
  // A change that changes nothing keeps the same values, so that lists loading on every change do not load again.
  const change = useCallback(
    (c: Partial<ListFilterValues>) =>
      setValues((v) =>
        (Object.keys(c) as (keyof ListFilterValues)[]).every((k) => v[k] === c[k]) ? v : { ...v, ...c },
      ),
    [],
  );
  const reset = useCallback(() => setValues(start), [start]);
  return { values, change, reset };
}

export type ListFilterState = ReturnType<typeof useListFilters>;

/** The accessible names of the row's fields, and the pick's placeholder. */
export interface ListFilterTexts {
  pick?: string;
  pickPlaceholder?: string;
  search: string;
  searchPlaceholder: string;
  from: string;
  to: string;
}

export type ListFilterField = "pick" | "search" | "range";

const PICK_RANGE_SEARCH: readonly ListFilterField[] = ["pick", "range", "search"];

export interface ListFiltersProps {
  values: ListFilterValues;
  /** Receives the fields that changed. */
  onChange: (change: Partial<ListFilterValues>) => void;
  texts: ListFilterTexts;
  /** The items of the pick; a row without them has no pick. */
  pickItems?: FilterSelectProps["items"];
  /** The fields in the order the page shows them; pick, range, search unless told. */
  order?: readonly ListFilterField[];
  /** Fields right after the pick (a payment request's date type). */
  afterPick?: ReactNode;
  pickClassName?: string;
  searchClassName?: string;
  /** Enter in the search field. */
  onSubmit?: () => void;
  /** The search field's clear button, once the search has been emptied. */
  onClearSearch?: () => void;
  /** Fields and buttons after the row's own (more fields, Query, Reset). */
  children?: ReactNode;
}

/** The filter fields of a dated list: a pick of one item, a clearable search and a from–to range, in the page's order. */
export function ListFilters({
  values,
  onChange,
  texts,
  pickItems,
  order = PICK_RANGE_SEARCH,
  afterPick,
  pickClassName = "w-48",
  searchClassName = "w-64",
  onSubmit,
  onClearSearch,
  children,
}: ListFiltersProps) {
  const field = (f: ListFilterField) => {
    switch (f) {
      case "pick":
        return pickItems ? (
          <FilterSelect
            className={pickClassName}
            label={texts.pick ?? ""}
            placeholder={texts.pickPlaceholder}
            value={values.pick}
            onChange={(pick) => onChange({ pick })}
            items={pickItems}
          />
        ) : null;
      case "search":
        return (
          <SearchField
            className={searchClassName}
            aria-label={texts.search}
            placeholder={texts.searchPlaceholder}
            value={values.search}
            onValueChange={(search) => onChange({ search })}
            onKeyDown={
              onSubmit
                ? (e) => {
                    if (e.key === "Enter") onSubmit();
                  }
                : undefined
            }
            onClear={
              onClearSearch
                ? () => {
                    onChange({ search: "" });
                    onClearSearch();
                  }
                : undefined
            }
          />
        );
      case "range":
        return (
          <DateRange
            from={values.from}
            to={values.to}
            onFrom={(from) => onChange({ from })}
            onTo={(to) => onChange({ to })}
            fromLabel={texts.from}
            toLabel={texts.to}
          />
        );
    }
  };
  return (
    <>
      {order.map((f) => (
        <Fragment key={f}>
          {field(f)}
          {f === "pick" ? afterPick : null}
        </Fragment>
      ))}
      {children}
    </>
  );
}
