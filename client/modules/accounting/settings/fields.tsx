/**
 * The fields the settings pages share: filter texts labelled from
 * `<ns>.filter.<field>`, the status filter, the search and reset pair, and the
 * required texts of a dialog labelled from `<ns>.modal.<field>`.
 */
import { Input } from "@heroui/react";
import { useTranslation } from "react-i18next";
import { FilterActions, FilterSelect } from "../../../core/ui/FilterBar";

type Ns = "subjects" | "auxiliaryTypes" | "auxiliaryItems" | "periods";

interface TextFieldProps {
  ns: Ns;
  field: string;
  value: string;
  onValueChange: (v: string) => void;
}

/** A small filter text with its label and placeholder under `<ns>.filter`. */
export function FilterText({ ns, field, value, onValueChange, className }: TextFieldProps & { className: string }) {
  const { t } = useTranslation("settings");
  return (
    <Input
      size="sm"
      className={className}
      label={t(`${ns}.filter.${field}`)}
      placeholder={t(`${ns}.filter.${field}Placeholder`)}
      value={value}
      onValueChange={onValueChange}
    />
  );
}

/** The enabled / disabled filter; "" is all. */
export function StatusFilter({
  label,
  placeholder,
  value,
  onChange,
}: {
  label: string;
  placeholder: string;
  value: string;
  onChange: (v: string) => void;
}) {
  const { t } = useTranslation("settings");
  return (
    <FilterSelect
      labelled
      className="w-36"
      label={label}
      placeholder={placeholder}
      value={value}
      onChange={onChange}
      items={["1", "0"].map((v) => ({ key: v, label: t(`dict.status.${v}`) }))}
    />
  );
}

/** Search and reset at the end of a filter row, with the settings texts. */
export function SearchReset({ onSearch, onReset }: { onSearch: () => void; onReset: () => void }) {
  const { t } = useTranslation("settings");
  return (
    <FilterActions
      searchLabel={t("common.search")}
      resetLabel={t("common.reset")}
      onSearch={onSearch}
      onReset={onReset}
    />
  );
}

/** A required text of a dialog with its label and placeholder under `<ns>.modal`. */
export function RequiredText({ ns, field, value, onValueChange }: TextFieldProps) {
  const { t } = useTranslation("settings");
  return (
    <Input
      isRequired
      label={t(`${ns}.modal.${field}`)}
      placeholder={t(`${ns}.modal.${field}Placeholder`)}
      value={value}
      onValueChange={onValueChange}
    />
  );
}
