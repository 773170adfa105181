/**
 * What the settings pages do alike with one record: open it for editing, save
 * it, delete it after a confirmation. These pages report a failure as a titled
 * toast (`<ns>.toast.<key>` with the error's message below it); texts come
 * from `<ns>.toast.*` and `<ns>.confirm.delete` of the settings namespace.
 */
import { useTranslation } from "react-i18next";
import { confirmAndRun, runAction } from "../../../core/actions/actions";
import { errorMessage } from "../../../core/api";
import { useBusy } from "../../../core/hooks/usePagedList";
import { showToast } from "../../../core/toast/toast";
import { str } from "./rules";

export type RecordNs = "subjects" | "periods" | "auxiliaryTypes" | "auxiliaryItems";

export function useRecordActions(ns: RecordNs, reload: () => void) {
  const { t } = useTranslation("settings");
  const [saving, runSave] = useBusy();

  /** A red toast `<ns>.toast.<key>` with the error's message below it. */
  const fail = (key: string, err: unknown) =>
    showToast({ title: t(`${ns}.toast.${key}`), description: errorMessage(err), color: "danger" });

  /** Reads a record for the dialog; a failed read says so. */
  const openDetail = (read: () => Promise<void>) =>
    runAction(read, { onError: (err) => fail("loadDetailFailed", err) });

  /** Writes the dialog's record (`editing`: update, else create), then closes the dialog and reloads. */
  const save = (editing: boolean, write: () => Promise<unknown>, close: () => void) =>
    runSave(() =>
      runAction(write, {
        success: t(editing ? `${ns}.toast.updateSuccess` : `${ns}.toast.createSuccess`),
        then: () => {
          close();
          reload();
        },
        onError: (err) => fail("saveFailed", err),
      }),
    );

  /** Deletes record `id` once the user agrees, then reloads. */
  const remove = (id: unknown, erase: () => Promise<unknown>) =>
    confirmAndRun(t(`${ns}.confirm.delete`, { id: str(id) }), erase, {
      success: t(`${ns}.toast.deleteSuccess`),
      then: reload,
      onError: (err) => fail("deleteFailed", err),
    });

  return { saving, fail, openDetail, save, remove };
}
