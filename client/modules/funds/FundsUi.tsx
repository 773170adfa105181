/** Pieces the funds pages share: filter fields, the dialog frame, a plain table, a detail line and row actions. */
import {
  Button,
  Input,
  Modal,
  ModalBody,
  ModalContent,
  ModalFooter,
  ModalHeader,
  Select,
  Spinner,
  SelectItem,
  type InputProps,
  type ModalProps,
} from "@heroui/react";
import type { ReactNode } from "react";
import { firstKey } from "./loaders";

/** The from and to date fields of a filter row. */
export function DateRange({
  from,
  to,
  onFrom,
  onTo,
  fromLabel,
  toLabel,
}: {
  from: string;
  to: string;
  onFrom: (v: string) => void;
  onTo: (v: string) => void;
  fromLabel: string;
  toLabel: string;
}) {
  return (
    <>
      <Input className="w-40" size="sm" type="date" aria-label={fromLabel} value={from} onValueChange={onFrom} />
      <Input className="w-40" size="sm" type="date" aria-label={toLabel} value={to} onValueChange={onTo} />
    </>
  );
}

/** The clearable search field of a filter row. */
export function SearchField(props: InputProps) {
  return <Input size="sm" isClearable {...props} />;
}

/** A filter row's pick of one item, or none ("" means all). */
export function FilterSelect({
  className,
  label,
  placeholder,
  value,
  onChange,
  items,
}: {
  className: string;
  label: string;
  placeholder: string;
  value: string;
  onChange: (v: string) => void;
  items: { key: string; label: ReactNode }[];
}) {
  return (
    <Select
      className={className}
      size="sm"
      aria-label={label}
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

/** The confirm button of a dialog (a Cancel button stands before it). */
export interface DialogConfirm {
  text: string;
  cancel: string;
  onPress: () => void;
  color?: "primary" | "danger";
  isLoading?: boolean;
  isDisabled?: boolean;
  testId?: string;
}

/**
 * A dialog with a title, a body and its footer: Cancel and a confirm button with
 * `confirm`, else a lone Close button with the text `close`.
 */
export function FundsDialog({
  isOpen,
  onClose,
  title,
  size,
  scrollBehavior,
  isDismissable,
  confirm,
  close,
  children,
}: {
  isOpen: boolean;
  onClose: () => void;
  title: ReactNode;
  size?: ModalProps["size"];
  scrollBehavior?: ModalProps["scrollBehavior"];
  isDismissable?: boolean;
  confirm?: DialogConfirm;
  close?: string;
  children: ReactNode;
}) {
  const frame: Partial<ModalProps> = {};
  if (size) frame.size = size;
  if (scrollBehavior) frame.scrollBehavior = scrollBehavior;
  if (isDismissable !== undefined) frame.isDismissable = isDismissable;
  return (
    <Modal isOpen={isOpen} onClose={onClose} {...frame}>
      <ModalContent>
        <ModalHeader>{title}</ModalHeader>
        <ModalBody>{children}</ModalBody>
        <ModalFooter>
          {confirm ? (
            <>
              <Button variant="flat" onPress={onClose}>
                {confirm.cancel}
              </Button>
              <Button
                color={confirm.color ?? "primary"}
                isLoading={confirm.isLoading}
                isDisabled={confirm.isDisabled}
                onPress={confirm.onPress}
                data-testid={confirm.testId}
              >
                {confirm.text}
              </Button>
            </>
          ) : (
            <Button variant="flat" onPress={onClose}>
              {close}
            </Button>
          )}
        </ModalFooter>
      </ModalContent>
    </Modal>
  );
}

/** A column of a plain table; a null head leaves an empty header cell. */
export interface PlainColumn<R> {
  head: ReactNode | null;
  cell: (row: R, index: number) => ReactNode;
  end?: boolean;
}

/** A small table inside a dialog or a group: a header row, one row per item, an optional closing row. */
export function PlainTable<R>({
  columns,
  rows,
  rowKey,
  pad = "py-1",
  footer,
  testId,
}: {
  columns: PlainColumn<R>[];
  rows: R[];
  rowKey: (row: R, index: number) => string | number;
  /** The padding of every cell. */
  pad?: string;
  footer?: ReactNode;
  testId?: string;
}) {
  const cls = (c: PlainColumn<R>) => (c.end ? `${pad} text-right` : pad);
  return (
    <table className="w-full text-sm" data-testid={testId}>
      <thead>
        <tr className="text-left text-default-500">
          {columns.map((c, i) =>
            c.head === null ? (
              <th key={i} />
            ) : (
              <th key={i} className={cls(c)}>
                {c.head}
              </th>
            ),
          )}
        </tr>
      </thead>
      <tbody>
        {rows.map((r, ri) => (
          <tr key={rowKey(r, ri)} className="border-t border-default-100">
            {columns.map((c, i) => (
              <td key={i} className={cls(c)}>
                {c.cell(r, ri)}
              </td>
            ))}
          </tr>
        ))}
        {footer}
      </tbody>
    </table>
  );
}

/** A small spinner in place of a list still loading. */
export function LoadingRow() {
  return (
    <div className="flex justify-center p-4">
      <Spinner size="sm" />
    </div>
  );
}

/** One labelled line of a detail dialog. */
export function Field({ label, children, wrap = true }: { label: string; children: ReactNode; wrap?: boolean }) {
  return (
    <div className="flex gap-2 text-sm">
      <span className="w-28 shrink-0 text-default-500">{label}</span>
      <span className={wrap ? "min-w-0 break-words" : undefined}>{children}</span>
    </div>
  );
}

/** The actions cell of a list row: the row's own buttons, then Detail. */
export function RowActions({
  children,
  detail,
  onDetail,
}: {
  children: ReactNode;
  detail: string;
  onDetail: () => void;
}) {
  return (
    <div className="flex gap-1">
      {children}
      <Button size="sm" variant="light" onPress={onDetail}>
        {detail}
      </Button>
    </div>
  );
}
