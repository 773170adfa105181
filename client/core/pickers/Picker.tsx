import { Autocomplete, AutocompleteItem } from "@heroui/react";
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { errorMessage } from "../api/errors";
import { listKey, loadList } from "./listCache";
import { PICKER_KINDS, pickerItems, type PickerItem, type PickerKind } from "./pickerKinds";

export interface PickerProps {
  kind: PickerKind;
  value?: string | null;
  onChange?: (id: string | undefined, item: PickerItem | undefined) => void;
  label?: string;
  placeholder?: string;
  isRequired?: boolean;
  isDisabled?: boolean;
  size?: "sm" | "md" | "lg";
  /** Auxiliary items only: the type whose items are listed. */
  typeId?: string;
  /** Warehouses only (default "self"). */
  warehouseType?: string;
}

/**
 * The searchable picker of every kind: loads its list through the shared
 * cache the first time it opens, filters by label as the user types. A picker
 * given a value loads the list at once (one request per list for the whole
 * run, through the cache), so that the value shows its label before the
 * picker is opened.
 */
export function Picker({
  kind,
  value,
  onChange,
  label,
  placeholder,
  isRequired,
  isDisabled,
  size = "md",
  typeId,
  warehouseType,
}: PickerProps) {
  const { t } = useTranslation("selectors");
  const kindInfo = PICKER_KINDS[kind];
  const query = useMemo(() => kindInfo.query({ typeId, warehouseType }), [kindInfo, typeId, warehouseType]);
  const key = listKey(kindInfo.path, query);
  const [items, setItems] = useState<PickerItem[]>([]);
  const [loadedKey, setLoadedKey] = useState<string | undefined>();
  const [loading, setLoading] = useState(false);
  const [error, setError] = useState("");
  const running = useRef<string | undefined>(undefined);

  // A new query forgets the items; the next opening loads anew.
  useEffect(() => {
    setItems([]);
    setLoadedKey(undefined);
    setError("");
    running.current = undefined;
  }, [key]);

  const load = useCallback(() => {
    if (loadedKey === key || running.current === key) return;
    running.current = key;
    setLoading(true);
    setError("");
    loadList(kindInfo.path, query).then(
      (list) => {
        if (running.current !== key) return;
        running.current = undefined;
        setItems(pickerItems(list));
        setLoadedKey(key);
        setLoading(false);
      },
      (err: unknown) => {
        if (running.current !== key) return;
        running.current = undefined;
        setError(errorMessage(err));
        setLoading(false);
      },
    );
  }, [key, loadedKey, kindInfo.path, query]);

  // A preset value needs its item for the label.
  const hasValue = value !== undefined && value !== null && value !== "";
  useEffect(() => {
    if (hasValue) load();
  }, [hasValue, load]);

  const lookup = (k: string) => t(k);

  return (
    <Autocomplete
      label={label ?? t(kindInfo.labelKey)}
      placeholder={placeholder ?? t(kindInfo.placeholderKey)}
      isRequired={isRequired}
      isDisabled={isDisabled}
      size={size}
      labelPlacement="outside"
      variant="bordered"
      isLoading={loading}
      isInvalid={error !== ""}
      errorMessage={error || undefined}
      defaultItems={items}
      selectedKey={value ?? null}
      onOpenChange={(open) => {
        if (open) load();
      }}
      onSelectionChange={(k) => {
        if (k === null) onChange?.(undefined, undefined);
        else {
          const item = items.find((i) => i.id === String(k));
          onChange?.(item?.id, item);
        }
      }}
    >
      {(item) => (
        <AutocompleteItem
          key={item.id}
          textValue={kindInfo.label(item)}
          description={kindInfo.description(item, lookup)}
        >
          <span className="whitespace-pre">{kindInfo.label(item)}</span>
        </AutocompleteItem>
      )}
    </Autocomplete>
  );
}
