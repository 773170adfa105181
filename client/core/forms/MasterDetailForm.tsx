import {
  Button,
  Card,
  CardBody,
  Spinner,
  Table,
  TableBody,
  TableCell,
  TableColumn,
  TableHeader,
  TableRow,
} from "@heroui/react";
import type { ReactNode } from "react";
import { useTranslation } from "react-i18next";
import type { DataTableColumn } from "../ui/DataTable";
import { Icon } from "../ui/icons";
import { appendLine, removeLineAt } from "./lines";

export interface MasterDetailFormProps<Header, Line> {
  title: string;
  header: Header;
  renderHeader: (header: Header) => ReactNode;
  lineColumns: DataTableColumn<Line & { id: string | number }>[];
  lines: Line[];
  /** One cell per column for a line. */
  renderLine: (line: Line, index: number) => ReactNode[];
  onLinesChange?: (lines: Line[]) => void;
  addLineFactory?: () => Line;
  emptyLinesText?: ReactNode;
  attachmentsContent?: ReactNode;
  footerContent?: ReactNode;
  primaryActions?: ReactNode;
  secondaryActions?: ReactNode;
  readOnly?: boolean;
  isLoading?: boolean;
  error?: string;
  onSave?: () => void;
  isSaving?: boolean;
}

const OPS_KEY = "__ops";

/** A header section, an editable table of lines and an action bar (the voucher editor's form). */
export function MasterDetailForm<Header, Line>(props: MasterDetailFormProps<Header, Line>) {
  const { t } = useTranslation("common");
  const { lines, readOnly = false, onLinesChange } = props;
  const columns = [
    ...props.lineColumns.map((c) => ({ key: c.key, label: c.label, align: c.align, width: c.width })),
    ...(readOnly
      ? []
      : [{ key: OPS_KEY, label: t("masterDetail.opsColumn"), align: "center" as const, width: 64 as const }]),
  ];

  return (
    <Card shadow="none" className="border border-divider">
      <CardBody className="flex flex-col gap-5 p-5">
        <div className="flex items-center gap-2">
          <h2 className="text-lg font-semibold">{props.title}</h2>
          {props.isLoading ? <Spinner size="sm" /> : null}
        </div>
        {props.error ? (
          <div role="alert" className="rounded-lg bg-danger-50 px-4 py-2.5 text-sm text-danger">
            {props.error}
          </div>
        ) : null}
        <div className="grid grid-cols-1 gap-4 md:grid-cols-2 xl:grid-cols-3">{props.renderHeader(props.header)}</div>
        <section className="flex flex-col gap-3">
          <div className="flex items-center justify-between">
            <h3 className="text-sm font-semibold">{t("masterDetail.linesHeader")}</h3>
            {!readOnly && props.addLineFactory ? (
              <Button
                size="sm"
                variant="flat"
                color="primary"
                startContent={<Icon name="plus" size={14} />}
                onPress={() => onLinesChange?.(appendLine(lines, props.addLineFactory!()))}
              >
                {t("masterDetail.addRow")}
              </Button>
            ) : null}
          </div>
          <Table aria-label={t("masterDetail.linesAriaLabel", { title: props.title })} removeWrapper>
            <TableHeader columns={columns}>
              {(c) => (
                <TableColumn key={c.key} align={c.align ?? "start"} width={c.width}>
                  {c.label}
                </TableColumn>
              )}
            </TableHeader>
            <TableBody emptyContent={props.emptyLinesText ?? t("masterDetail.emptyLines")}>
              {lines.map((line, index) => {
                const cells = props.renderLine(line, index);
                return (
                  <TableRow key={index}>
                    {[
                      ...props.lineColumns.map((c, i) => <TableCell key={c.key}>{cells[i]}</TableCell>),
                      ...(readOnly
                        ? []
                        : [
                            <TableCell key={OPS_KEY}>
                              <Button
                                isIconOnly
                                size="sm"
                                variant="light"
                                color="danger"
                                aria-label={t("masterDetail.deleteRow")}
                                onPress={() => onLinesChange?.(removeLineAt(lines, index))}
                              >
                                <Icon name="trash" size={16} />
                              </Button>
                            </TableCell>,
                          ]),
                    ]}
                  </TableRow>
                );
              })}
            </TableBody>
          </Table>
        </section>
        {props.attachmentsContent ? (
          <section className="flex flex-col gap-2">
            <h3 className="flex items-center gap-1.5 text-sm font-semibold">
              <Icon name="paperclip" size={16} />
              {t("masterDetail.attachments")}
            </h3>
            {props.attachmentsContent}
          </section>
        ) : null}
        {props.footerContent}
        <div className="flex flex-wrap justify-end gap-2">
          {props.secondaryActions}
          {props.primaryActions ??
            (props.onSave && !readOnly ? (
              <Button color="primary" isLoading={props.isSaving} onPress={props.onSave}>
                {t("masterDetail.save")}
              </Button>
            ) : null)}
        </div>
      </CardBody>
    </Card>
  );
}
