/**
 * The business scope picker: a row of trigger buttons (platforms, marketplaces,
 * shops, listing owners, currency), each opening a popover with a searchable
 * check list. Edits go to a draft that Confirm emits (normalised against the
 * tree); Cancel drops it. At most one popover is open.
 */
import { Button, Checkbox, Input, Popover, PopoverContent, PopoverTrigger } from "@heroui/react";
import { useMemo, useState } from "react";
import { useTranslation } from "react-i18next";
import {
  clearDimension,
  DEFAULT_SCOPE_LABELS,
  flagOf,
  normaliseScope,
  openDraft,
  regionState,
  scopeOptions,
  searchOptions,
  selectedOf,
  toggleOption,
  toggleRegion,
  triggerText,
  visibleDimensions,
  type BusinessScope,
  type BusinessScopeLabels,
  type Dimension,
  type PlatformNode,
  type Region,
  type ScopeOption,
} from "./BusinessScopeRules";

export interface BusinessScopePickerProps {
  /** The enterprise's marketplace tree (loaded by the page; see `treeOf`). */
  tree: PlatformNode[];
  value?: BusinessScope;
  onChange: (scope: BusinessScope) => void;
  /** Replaces some of the fixed texts. */
  labels?: Partial<BusinessScopeLabels>;
  disabled?: boolean;
  /** The list's height in pixels. */
  maxHeight?: number;
}

/**
 * The picker's texts in the current language (namespace `selectors`, group
 * `businessScope`), for a page that wants them instead of the fixed Chinese
 * defaults: `<BusinessScopePicker labels={useBusinessScopeLabels()} … />`.
 */
export function useBusinessScopeLabels(): BusinessScopeLabels {
  const { t } = useTranslation("selectors");
  const texts = t("businessScope", { returnObjects: true }) as unknown;
  return {
    ...DEFAULT_SCOPE_LABELS,
    ...(texts && typeof texts === "object" ? (texts as Partial<BusinessScopeLabels>) : {}),
  };
}

const REGIONS: Region[] = ["northAmerica", "europe"];

function OptionCheck({
  option,
  checked,
  onChange,
}: {
  option: ScopeOption;
  checked: boolean;
  onChange: (checked: boolean) => void;
}) {
  const flag = flagOf(option.countryCode);
  return (
    <Checkbox size="sm" isSelected={checked} onValueChange={onChange} className="w-full max-w-none py-1">
      <span className="flex items-center gap-1">
        {flag ? <span aria-hidden>{flag}</span> : null}
        {option.name}
      </span>
    </Checkbox>
  );
}

export function BusinessScopePicker({
  tree,
  value,
  onChange,
  labels: given,
  disabled,
  maxHeight = 392,
}: BusinessScopePickerProps) {
  const labels = { ...DEFAULT_SCOPE_LABELS, ...given };
  const [open, setOpen] = useState<Dimension | null>(null);
  const [draft, setDraft] = useState<BusinessScope>({});
  const [search, setSearch] = useState("");
  const [activeRegion, setActiveRegion] = useState<Region | null>(null);

  const normalised = useMemo(() => normaliseScope(value, tree), [value, tree]);
  const working = open ? draft : normalised;
  const options = useMemo(() => scopeOptions(tree, working), [tree, working]);
  const shownOptions = useMemo(() => scopeOptions(tree, normalised), [tree, normalised]);

  const openDim = (dim: Dimension) => {
    setDraft(openDraft(value, tree));
    setSearch("");
    setActiveRegion(null);
    setOpen(dim);
  };
  const confirm = () => {
    onChange(normaliseScope(draft, tree));
    setOpen(null);
  };

  const list = (dim: Dimension) => {
    const filtered = searchOptions(options[dim], search);
    const selected = new Set(selectedOf(draft, dim));
    const check = (o: ScopeOption) => (
      <OptionCheck
        key={o.id}
        option={o}
        checked={selected.has(o.id)}
        onChange={(c) => setDraft((d) => toggleOption(d, dim, o.id, c))}
      />
    );
    if (filtered.length === 0) return <p className="p-3 text-center text-sm text-default-400">{labels.empty}</p>;
    const regions = dim === "marketplace" ? REGIONS.filter((r) => filtered.some((o) => o.region === r)) : [];
    if (regions.length === 0)
      return (
        <div className="overflow-auto px-1" style={{ maxHeight }}>
          {filtered.map(check)}
        </div>
      );
    const active = activeRegion && regions.includes(activeRegion) ? activeRegion : regions[0];
    return (
      <div className="grid grid-cols-2 gap-2" style={{ maxHeight }}>
        <div className="overflow-auto border-r border-default-200 pr-2" data-testid="scope-regions">
          {regions.map((r) => {
            const ids = filtered.filter((o) => o.region === r).map((o) => o.id);
            const state = regionState(draft, ids);
            return (
              <div
                key={r}
                className={`rounded-small px-1 ${r === active ? "bg-default-100" : ""}`}
                onMouseEnter={() => setActiveRegion(r)}
                onPointerDown={() => setActiveRegion(r)}
              >
                <Checkbox
                  size="sm"
                  isSelected={state === "all"}
                  isIndeterminate={state === "some"}
                  onValueChange={(c) => setDraft((d) => toggleRegion(d, ids, c))}
                  className="py-1"
                >
                  {labels[r]}
                </Checkbox>
              </div>
            );
          })}
          {filtered.filter((o) => !o.region).map(check)}
        </div>
        <div className="overflow-auto">{filtered.filter((o) => o.region === active).map(check)}</div>
      </div>
    );
  };

  return (
    <div className="flex flex-wrap items-center gap-2" data-testid="business-scope">
      {visibleDimensions(tree).map((dim) => (
        <Popover
          key={dim}
          placement="bottom-start"
          isOpen={open === dim}
          onOpenChange={(isOpen) => (isOpen ? openDim(dim) : setOpen(null))}
        >
          <PopoverTrigger>
            <Button size="sm" variant="flat" isDisabled={disabled} data-scope-dimension={dim}>
              {triggerText(dim, normalised, shownOptions[dim], labels)}
            </Button>
          </PopoverTrigger>
          <PopoverContent
            className="items-stretch p-2"
            style={{ width: dim === "marketplace" ? 560 : 280, maxWidth: "calc(100vw - 24px)" }}
          >
            <div className="flex flex-col gap-2" data-testid={`scope-popover-${dim}`}>
              <Input
                size="sm"
                isClearable
                aria-label={`${labels.search}${labels[dim]}`}
                placeholder={`${labels.search}${labels[dim]}`}
                value={search}
                onValueChange={setSearch}
              />
              {list(dim)}
              <div className="flex justify-end gap-2 border-t border-default-200 pt-2">
                <Button size="sm" variant="light" onPress={() => setDraft((d) => clearDimension(d, dim))}>
                  {labels.clear}
                </Button>
                <Button size="sm" variant="flat" onPress={() => setOpen(null)}>
                  {labels.cancel}
                </Button>
                <Button size="sm" color="primary" onPress={confirm}>
                  {labels.done}
                </Button>
              </div>
            </div>
          </PopoverContent>
        </Popover>
      ))}
    </div>
  );
}
