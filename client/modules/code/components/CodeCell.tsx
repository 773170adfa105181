/** One cell of an administration table, shown as its column says (chips, option texts, times). */
import { Chip } from "@heroui/react";
import { useTranslation } from "react-i18next";
import { EMPTY_MARK, formatDate, formatDateTime } from "../../../core/api";
import type { ColumnDef } from "../definitions";
import { isTrue, operationColor, optionKey } from "../rules";

const missing = (v: unknown) => v === null || v === undefined || v === "";

export function CodeCell({ column, value }: { column: ColumnDef; value: unknown }) {
  const { t } = useTranslation("code");
  const coded = () => {
    const key = column.options ? optionKey(column.options, value) : undefined;
    return key ? t(key) : String(value);
  };
  switch (column.cell) {
    case "required":
      return isTrue(value) ? (
        <Chip size="sm" variant="flat" color="warning">
          {t("options.required.1")}
        </Chip>
      ) : (
        <Chip size="sm" variant="flat">
          {t("options.required.0")}
        </Chip>
      );
    case "date":
      return <span className="whitespace-nowrap">{formatDate(value)}</span>;
    case "dateTime":
      return <span className="whitespace-nowrap">{formatDateTime(value)}</span>;
    default:
      break;
  }
  if (missing(value)) return <>{EMPTY_MARK}</>;
  switch (column.cell) {
    case "status": {
      const key = optionKey("status", value);
      return (
        <Chip size="sm" variant="flat" color={String(value) === "1" ? "success" : "default"}>
          {key ? t(key) : String(value)}
        </Chip>
      );
    }
    case "chip":
      return (
        <Chip size="sm" variant="flat" color="primary">
          {coded()}
        </Chip>
      );
    case "operation":
      return (
        <Chip size="sm" variant="flat" color={operationColor(value)}>
          {coded()}
        </Chip>
      );
    case "option":
      return <>{coded()}</>;
    case "mono":
      return <span className="font-mono">{String(value)}</span>;
    default:
      return <>{typeof value === "object" ? JSON.stringify(value) : String(value)}</>;
  }
}
