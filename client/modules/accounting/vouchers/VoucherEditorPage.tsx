/**
 * "/accounting/vouchers/create": the voucher editor on the master-detail form,
 * with running totals, the balance chip, auto balance and the next number.
 * Keyboard: Enter moves to the next cell (and adds a line after the last
 * one); "=" in an amount cell fills the amount that balances the voucher.
 */
import {
  Button,
  Chip,
  Dropdown,
  DropdownItem,
  DropdownMenu,
  DropdownTrigger,
  Input,
  Select,
  SelectItem,
} from "@heroui/react";
import { useCallback, useEffect, useRef, useState, type KeyboardEvent } from "react";
import { useTranslation } from "react-i18next";
import { useNavigate, useSearchParams } from "react-router-dom";
import { failureText, toastFailure } from "../../../core/actions/actions";
import { formatMoney } from "../../../core/api";
import { MasterDetailForm } from "../../../core/forms/MasterDetailForm";
import { Picker } from "../../../core/pickers/Picker";
import { toast } from "../../../core/toast/toast";
import { subtractMoney } from "../../../core/money/money";
import { PageHeader } from "../../../core/ui/PageHeader";
import { vouchersApi } from "./api";
import {
  VOUCHER_TYPES,
  autoBalanceLine,
  balancingAmount,
  blankLine,
  buildVoucher,
  editorLinesOf,
  isBalanced,
  padLines,
  periodOf,
  saveProblem,
  todayText,
  totals,
  type EditorLine,
  type VoucherHeader,
} from "./rules";

const PRESETS = [
  "officeSupplies",
  "utilities",
  "payroll",
  "salesRevenue",
  "travelReimbursement",
  "bankInterest",
  "rent",
  "tax",
] as const;

const CELLS = 4; // summary, subject, debit, credit

// The line table is a keyboard-navigable grid; the editor's cells take their
// own keys, pointer and focus events so that the grid does not move focus.
const ownEvents = {
  onPointerDown: (e: { stopPropagation(): void }) => e.stopPropagation(),
  onMouseDown: (e: { stopPropagation(): void }) => e.stopPropagation(),
  onClick: (e: { stopPropagation(): void }) => e.stopPropagation(),
  onFocus: (e: { stopPropagation(): void }) => e.stopPropagation(),
  onKeyUp: (e: { stopPropagation(): void }) => e.stopPropagation(),
};

const newHeader = (): VoucherHeader => ({
  voucherType: "记",
  voucherNo: "",
  voucherDate: todayText(),
  voucherStatus: 1,
});

function focusCell(row: number, col: number, delay = 0) {
  // After React has drawn a new line (and a picker has closed its list).
  window.setTimeout(() => {
    const el = document.querySelector<HTMLInputElement>(`[data-cell="${row}-${col}"] input`);
    el?.focus();
    el?.select?.();
  }, delay);
}

export function VoucherEditorPage() {
  const { t } = useTranslation("vouchers");
  const navigate = useNavigate();
  const [params] = useSearchParams();
  const voucherId = params.get("voucherId") ?? undefined;
  const [header, setHeader] = useState<VoucherHeader>(newHeader);
  const [lines, setLines] = useState<EditorLine[]>(() => padLines([]));
  const [error, setError] = useState("");
  const [loading, setLoading] = useState(false);
  const [saving, setSaving] = useState(false);
  const linesRef = useRef(lines);
  linesRef.current = lines;

  const fetchNo = useCallback(
    async (type: string, date: string) => {
      try {
        const no = await vouchersApi.nextNo(type, date);
        setHeader((h) => ({ ...h, voucherNo: no }));
      } catch (err) {
        toastFailure(err, t("create.getVoucherNoFailed"));
      }
    },
    [t],
  );

  const startNew = useCallback(() => {
    const h = newHeader();
    setHeader(h);
    setLines(padLines([]));
    setError("");
    void fetchNo(h.voucherType, h.voucherDate);
  }, [fetchNo]);

  useEffect(() => {
    if (!voucherId) {
      startNew();
      return;
    }
    let live = true;
    setLoading(true);
    setError("");
    vouchersApi
      .detail(voucherId)
      .then((v) => {
        if (!live) return;
        setHeader({
          voucherId: v.voucherId,
          voucherType: typeof v.voucherType === "string" ? v.voucherType : "记",
          voucherNo: v.voucherNo === undefined || v.voucherNo === null ? "" : String(v.voucherNo),
          voucherDate: typeof v.voucherDate === "string" ? v.voucherDate : "",
          voucherStatus: typeof v.voucherStatus === "number" ? v.voucherStatus : 1,
        });
        setLines(padLines(editorLinesOf(v.entries)));
      })
      .catch((err: unknown) => {
        if (live) setError(failureText(err, t("create.loadFailed")));
      })
      .finally(() => {
        if (live) setLoading(false);
      });
    return () => {
      live = false;
    };
  }, [voucherId, startNew, t]);

  const sum = totals(lines);
  const balanced = isBalanced(lines);
  const period = periodOf(header.voucherDate);
  const periodLabel = period ? t("create.periodLabel", period) : "—";
  const typeText = t(`create.voucherType.${header.voucherType}`);

  const setLine = (index: number, patch: Partial<EditorLine>) =>
    setLines((ls) => ls.map((l, i) => (i === index ? { ...l, ...patch } : l)));

  const changeType = (type: string) => {
    setHeader((h) => ({ ...h, voucherType: type }));
    if (!header.voucherId) void fetchNo(type, header.voucherDate);
  };
  const changeDate = (date: string) => {
    setHeader((h) => ({ ...h, voucherDate: date }));
    if (!header.voucherId && date) void fetchNo(header.voucherType, date);
  };

  const applyPreset = (key: string) => {
    const idx = lines.findIndex((l) => l.summary.trim() === "");
    if (idx < 0) return;
    setLine(idx, { summary: t(`create.summaryPreset.${key}`) });
  };

  const autoBalance = () => {
    const line = autoBalanceLine(lines, t("create.autoBalanceSummary"));
    if (line) setLines((ls) => [...ls, line]);
  };

  // Enter: next cell, or a new line after the last cell of the last line.
  const onCellKey = (row: number, col: number) => (e: KeyboardEvent) => {
    e.stopPropagation();
    if (e.key === "=" && (col === 2 || col === 3)) {
      e.preventDefault();
      const amount = balancingAmount(linesRef.current, row, col === 2 ? "debit" : "credit");
      setLine(row, col === 2 ? { debitAmount: amount, creditAmount: "" } : { creditAmount: amount, debitAmount: "" });
      return;
    }
    if (e.key !== "Enter" || col === 1) return;
    e.preventDefault();
    let next = col + 1;
    // The credit cell is skipped when the line has a debit amount.
    if (col === 2 && linesRef.current[row]?.debitAmount.trim()) next = CELLS;
    if (next < CELLS) {
      focusCell(row, next);
      return;
    }
    if (row + 1 >= linesRef.current.length) setLines((ls) => [...ls, blankLine()]);
    focusCell(row + 1, 0);
  };

  const save = async (mode: "save" | "saveAndNew" | "draft") => {
    if (saving) return;
    if (mode === "draft") {
      if (header.voucherNo.trim() === "") {
        setError(t("create.validateNeedVoucherNo"));
        toast.error(t("create.validateNeedVoucherNo"));
        return;
      }
    } else {
      const problem = saveProblem(header, lines);
      if (problem) {
        setError(t(problem));
        toast.error(t(problem));
        return;
      }
    }
    setError("");
    setSaving(true);
    const body = buildVoucher(header, lines, mode === "draft" ? 0 : 1);
    try {
      const editing = header.voucherId !== undefined && header.voucherId !== null;
      await (editing ? vouchersApi.update(body) : vouchersApi.create(body));
      if (mode === "draft") toast.success(t("create.draftSaveSuccess"));
      else if (editing) toast.success(t("create.updateSuccess"));
      else toast.success(t(mode === "saveAndNew" ? "create.saveSuccess" : "create.createSuccess"));
      if (mode === "saveAndNew" && !editing) startNew();
      else if (mode === "save" && !editing) navigate("/accounting/vouchers");
    } catch (err) {
      const fallback = mode === "draft" ? t("create.draftSaveFailed") : t("create.saveFailed");
      const message = failureText(err, fallback);
      setError(message);
      toast.error(message);
    } finally {
      setSaving(false);
    }
  };

  const diff = subtractMoney(sum.debit, sum.credit);

  return (
    <div className="flex flex-col gap-4">
      <PageHeader
        title={t("create.title")}
        description={t("create.headerDescription", { voucherType: typeText, period: periodLabel })}
        actions={
          <div className="flex gap-2">
            <Button variant="flat" onPress={() => navigate("/accounting/vouchers")}>
              {t("create.backToList")}
            </Button>
            <Button variant="flat" isLoading={saving} onPress={() => void save("draft")}>
              {t("create.saveDraft")}
            </Button>
            {header.voucherId === undefined ? (
              <Button variant="flat" color="primary" isLoading={saving} onPress={() => void save("saveAndNew")}>
                {t("create.saveAndNew")}
              </Button>
            ) : null}
            <Button color="primary" isLoading={saving} onPress={() => void save("save")}>
              {t("create.save")}
            </Button>
          </div>
        }
      />
      <MasterDetailForm<VoucherHeader, EditorLine>
        title={typeText}
        header={header}
        isLoading={loading}
        error={error || undefined}
        renderHeader={(h) => (
          <>
            <Select
              label={t("create.fieldVoucherType")}
              selectedKeys={[h.voucherType]}
              onSelectionChange={(keys) => {
                const k = Array.from(keys)[0];
                if (typeof k === "string") changeType(k);
              }}
            >
              {VOUCHER_TYPES.map((v) => (
                <SelectItem key={v}>{v}</SelectItem>
              ))}
            </Select>
            <Input
              label={t("create.fieldVoucherNo")}
              placeholder={t("create.fieldVoucherNoPlaceholder")}
              value={h.voucherNo}
              onValueChange={(v) => setHeader((x) => ({ ...x, voucherNo: v }))}
            />
            <Input type="date" label={t("create.fieldVoucherDate")} value={h.voucherDate} onValueChange={changeDate} />
            <Input label={t("create.fieldPeriod")} value={periodLabel} isReadOnly />
            <Dropdown>
              <DropdownTrigger>
                <Button variant="flat" className="self-center">
                  {t("create.commonSummaries")}
                </Button>
              </DropdownTrigger>
              <DropdownMenu aria-label={t("create.commonSummaries")} onAction={(k) => applyPreset(String(k))}>
                {PRESETS.map((k) => (
                  <DropdownItem key={k}>{t(`create.summaryPreset.${k}`)}</DropdownItem>
                ))}
              </DropdownMenu>
            </Dropdown>
          </>
        )}
        lineColumns={[
          { key: "no", label: t("create.col.no"), width: 56, align: "center" },
          { key: "summary", label: t("create.col.summary"), width: 220 },
          { key: "subject", label: t("create.col.subject"), width: 240 },
          { key: "debit", label: t("create.col.debit"), width: 160, align: "end" },
          { key: "credit", label: t("create.col.credit"), width: 160, align: "end" },
        ]}
        lines={lines}
        onLinesChange={setLines}
        emptyLinesText={t("create.emptyLines")}
        renderLine={(l, i) => [
          <span key="no">{i + 1}</span>,
          <div key="summary" data-cell={`${i}-0`} {...ownEvents} onKeyDown={onCellKey(i, 0)}>
            <Input
              size="sm"
              aria-label={`${t("create.col.summary")} ${i + 1}`}
              placeholder={t("create.summaryPlaceholder")}
              value={l.summary}
              onValueChange={(v) => setLine(i, { summary: v })}
            />
          </div>,
          <div key="subject" data-cell={`${i}-1`} {...ownEvents} onKeyDown={onCellKey(i, 1)}>
            <Picker
              kind="subject"
              size="sm"
              value={l.subjectId}
              onChange={(id, item) => {
                setLine(i, { subjectId: id, subjectName: item ? String(item.name ?? "") : undefined });
                if (id) focusCell(i, 2, 120);
              }}
            />
          </div>,
          <div key="debit" data-cell={`${i}-2`} {...ownEvents} onKeyDown={onCellKey(i, 2)}>
            <Input
              size="sm"
              type="text"
              inputMode="decimal"
              aria-label={`${t("create.col.debit")} ${i + 1}`}
              placeholder="0.00"
              classNames={{ input: "text-right" }}
              value={l.debitAmount}
              onValueChange={(v) => setLine(i, { debitAmount: v })}
            />
          </div>,
          <div key="credit" data-cell={`${i}-3`} {...ownEvents} onKeyDown={onCellKey(i, 3)}>
            <Input
              size="sm"
              type="text"
              inputMode="decimal"
              aria-label={`${t("create.col.credit")} ${i + 1}`}
              placeholder="0.00"
              classNames={{ input: "text-right" }}
              value={l.creditAmount}
              onValueChange={(v) => setLine(i, { creditAmount: v })}
            />
          </div>,
        ]}
        footerContent={
          <div className="flex flex-col gap-2">
            <div className="flex flex-wrap items-center justify-end gap-4 text-sm">
              {!balanced ? (
                <Button size="sm" variant="flat" color="warning" onPress={autoBalance}>
                  {t("create.autoBalance")}
                </Button>
              ) : null}
              <Button size="sm" variant="flat" onPress={() => setLines((ls) => [...ls, blankLine()])}>
                {t("create.addLine")}
              </Button>
              <span data-testid="debit-total">
                {t("create.debitTotal")}
                <b className="tabular-nums">{formatMoney(sum.debit)}</b>
              </span>
              <span data-testid="credit-total">
                {t("create.creditTotal")}
                <b className="tabular-nums">{formatMoney(sum.credit)}</b>
              </span>
              <Chip data-testid="balance-chip" color={balanced ? "success" : "danger"} variant="flat">
                {balanced ? t("create.balanced") : t("create.unbalanced", { diff: formatMoney(diff) })}
              </Chip>
            </div>
            <p className="text-right text-xs text-default-400">{t("create.keyboardHint")}</p>
          </div>
        }
        secondaryActions={
          <Button variant="flat" onPress={() => navigate("/accounting/vouchers")}>
            {t("create.cancel")}
          </Button>
        }
        primaryActions={
          <Button color="primary" isLoading={saving} onPress={() => void save("save")}>
            {t("create.save")}
          </Button>
        }
      />
    </div>
  );
}
