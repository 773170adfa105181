/** The order of the payment methods: rows moved up and down, numbered 1..n, saved whole. */
import { Button } from "@heroui/react";
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { failWith, runAction } from "../../../core/actions/actions";
import { FormDialog } from "../../../core/ui/FormDialog";
import { accountApi, type PaymentMethod } from "../api";
import { PlainTable } from "./PlainTable";

export function MethodOrderDialog({
  open,
  onClose,
  onSaved,
}: {
  open: boolean;
  onClose: () => void;
  onSaved: () => void;
}) {
  const { t } = useTranslation("funds");
  const [rows, setRows] = useState<PaymentMethod[]>([]);
  useEffect(() => {
    if (!open) return;
    accountApi.methods().then(setRows, failWith());
  }, [open]);
  // The rows keep the records as received; their position is their number.
  const move = (i: number, by: -1 | 1) => {
    const next = [...rows];
    [next[i], next[i + by]] = [next[i + by], next[i]];
    setRows(next);
  };
  const save = () =>
    runAction(() => accountApi.saveMethodOrder(rows), { success: t("account.toast.saveSuccess"), then: onSaved });
  return (
    <FormDialog
      isOpen={open}
      onClose={onClose}
      title={t("account.payIdxModal.title")}
      confirmLabel={t("common.save")}
      cancelLabel={t("common.cancel")}
      onConfirm={() => void save()}
    >
      <PlainTable
        rows={rows}
        rowKey={(m) => m.id}
        columns={[
          { head: t("account.payIdxModal.payMethod"), cell: (m) => m.name },
          { head: t("account.payIdxModal.order"), cell: (_, i) => i + 1 },
          {
            head: null,
            end: true,
            cell: (_, i) => (
              <>
                <Button size="sm" variant="light" isDisabled={i === 0} onPress={() => move(i, -1)}>
                  {t("account.payIdxModal.moveUp")}
                </Button>
                <Button size="sm" variant="light" isDisabled={i === rows.length - 1} onPress={() => move(i, 1)}>
                  {t("account.payIdxModal.moveDown")}
                </Button>
              </>
            ),
          },
        ]}
      />
    </FormDialog>
  );
}
