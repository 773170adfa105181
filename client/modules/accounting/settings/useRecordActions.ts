/**
 * What the settings pages do alike with one record: open it for editing, save
 * it, delete it after a confirmation, and run a task with a busy flag. Texts
 * come from `<ns>.toast.*` and `<ns>.confirm.delete` of the settings namespace.
 */
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { errorMessage } from "../../../core/api";
import { showToast } from "../../../core/toast/toast";
import { str } from "./rules";

export type RecordNs = "subjects" | "periods" | "auxiliaryTypes" | "auxiliaryItems";

export function useRecordActions(ns: RecordNs, reload: () => void) {
  const { t } = useTranslation("settings");
  const [saving, setSaving] = useState(false);

  /** A red toast `<ns>.toast.<key>` with the error's message below it. */
  const fail = (key: string, err: unknown) =>
    showToast({ title: t(`${ns}.toast.${key}`), description: errorMessage(err), color: "danger" });

  /** Reads a record for the dialog; a failed read says so. */
  const openDetail = async (read: () => Promise<void>) => {
    try {
      await read();
    } catch (err) {
      fail("loadDetailFailed", err);
    }
  };

  /** Writes the dialog's record (`editing`: update, else create), then closes the dialog and reloads. */
  const save = async (editing: boolean, write: () => Promise<unknown>, close: () => void) => {
    setSaving(true);
    try {
      await write();
      showToast({ title: t(editing ? `${ns}.toast.updateSuccess` : `${ns}.toast.createSuccess`), color: "success" });
      close();
      reload();
    } catch (err) {
      fail("saveFailed", err);
    } finally {
      setSaving(false);
    }
  };

  /** Deletes record `id` once the user agrees, then reloads. */
  const remove = async (id: unknown, erase: () => Promise<unknown>) => {
    if (!window.confirm(t(`${ns}.confirm.delete`, { id: str(id) }))) return;
    try {
      await erase();
      showToast({ title: t(`${ns}.toast.deleteSuccess`), color: "success" });
      reload();
    } catch (err) {
      fail("deleteFailed", err);
    }
  };

  return { saving, fail, openDetail, save, remove };
}

/** A flag that is on while a task runs; `run` hands a failure to `onError`. */
export function useBusy(): [boolean, (work: () => Promise<unknown>, onError: (err: unknown) => void) => Promise<void>] {
  const [busy, setBusy] = useState(false);
  const run = async (work: () => Promise<unknown>, onError: (err: unknown) => void) => {
    setBusy(true);
    try {
      await work();
    } catch (err) {
      onError(err);
    } finally {
      setBusy(false);
    }
  };
  return [busy, run];
}
