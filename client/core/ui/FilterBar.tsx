/**
 * The filter row above a list: its fields, then Search and Reset; and the
 * fields that rows share (a from–to date range, a clearable search field, a
 * select of one item or all).
 */
import { Button, Input, Select, SelectItem, type InputProps } from "@heroui/react";
import type { ReactNode } from "react";

/** The one key of a single selection (HeroUI's `Selection`), or `fallback` when nothing is selected. */
export function firstKey(keys: unknown, fallback = ""): string {
  if (keys === "all" || keys === null || keys === undefined) return fallback;
  const v = Array.from(keys as Iterable<unknown>)[0];
  return v === undefined ? fallback : String(v);
}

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
      <Button color="primary" onPress={onSearch}>
        {searchLabel}
      </Button>
      <Button variant="flat" onPress={onReset}>
        {resetLabel}
      </Button>
      {extra}
    </div>
  );
}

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
