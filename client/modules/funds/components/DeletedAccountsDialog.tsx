/** The deleted (archived) accounts, each with Restore. */
import { Button } from "@heroui/react";
import { useTranslation } from "react-i18next";
import { runAction, toastFailure } from "../../../core/actions/actions";
import { FormDialog } from "../../../core/ui/FormDialog";
import { accountApi } from "../api";
import { useKeyedLoad } from "../hooks/useKeyedLoad";
import { LoadingRow } from "./LoadingRow";
import { PlainTable } from "./PlainTable";

export function DeletedAccountsDialog({
  open,
  onClose,
  onRestored,
}: {
  open: boolean;
  onClose: () => void;
  onRestored: () => void;
}) {
  const { t } = useTranslation("funds");
  const [rows, , loading] = useKeyedLoad(open, accountApi.archived, [], toastFailure);
  const restore = (id: string) =>
    runAction(() => accountApi.restore(id), { success: t("account.toast.recoverSuccess"), then: onRestored });
  return (
    <FormDialog
      isOpen={open}
      onClose={onClose}
      size="lg"
      title={t("account.deletedModal.title")}
      closeLabel={t("common.close")}
    >
      {loading ? (
        <LoadingRow />
      ) : rows.length === 0 ? (
        <p className="text-sm text-default-500">{t("account.deletedModal.empty")}</p>
      ) : (
        <PlainTable
          rows={rows}
          rowKey={(r) => r.id}
          columns={[
            { head: t("account.deletedModal.colType"), cell: (r) => r.methodName || "—" },
            { head: t("account.deletedModal.colName"), cell: (r) => r.name },
            {
              head: t("account.deletedModal.colActions"),
              end: true,
              cell: (r) => (
                <Button size="sm" variant="light" color="primary" onPress={() => void restore(r.id)}>
                  {t("account.deletedModal.recover")}
                </Button>
              ),
            },
          ]}
        />
      )}
    </FormDialog>
  );
}
