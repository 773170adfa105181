/** The in-place editor of the enterprise's own fee items (expense page manager and accounts page dialog). */
import { Button, Input, Table, TableBody, TableCell, TableColumn, TableHeader, TableRow } from "@heroui/react";
import { FormDialog } from "../../../core/ui/FormDialog";
import { feeItemApi, type FeeItem } from "../api";
import { useKeyedLoad } from "../hooks/useKeyedLoad";
import { LoadingRow } from "./LoadingRow";

interface Row {
  key: number;
  id: string;
  name: string;
  draft: string;
  editing: boolean;
}

export interface FeeEditorTexts {
  title: string;
  addFeeType: string;
  colName: string;
  colActions: string;
  empty: string;
  namePlaceholder: string;
  nameAria?: string;
  save: string;
  cancel: string;
  edit: string;
  delete: string;
  close: string;
  unsavedRecord: string;
  feeProjectRequired: string;
  modifySuccess: string;
  addSuccess: string;
  deleteSuccess: string;
}

let nextKey = 1;

/** The listed fee items `keep` lets through, as rows not being edited. */
const listRows = (keep: (item: FeeItem) => boolean) =>
  feeItemApi
    .list()
    .then((items): Row[] =>
      items
        .filter(keep)
        .map((i) => ({ key: nextKey++, id: String(i.id), name: i.name, draft: i.name, editing: false })),
    );

export function FeeItemEditor({
  open,
  onClose,
  texts,
  keep,
  trimSent,
  onChanged,
  success,
  refuse,
  failure,
}: {
  open: boolean;
  onClose: () => void;
  texts: FeeEditorTexts;
  /** Which listed items the editor shows. */
  keep: (item: FeeItem) => boolean;
  /** Send the trimmed name (expense page) or the name as typed (accounts page). */
  trimSent: boolean;
  /** After every change: reload the page's fee item list. */
  onChanged: () => void;
  success: (text: string) => void;
  /** An error toast with a text of the editor's own. */
  refuse: (text: string) => void;
  /** Reports a failure; `kind` says which fallback text applies. */
  failure: (err: unknown, kind: "save" | "delete") => void;
}) {
  const [rows, setRows, loading] = useKeyedLoad(open && keep, listRows, []);

  const update = (key: number, change: Partial<Row>) =>
    setRows((rs) => rs.map((r) => (r.key === key ? { ...r, ...change } : r)));

  const add = () => {
    if (rows.some((r) => r.id === "")) {
      refuse(texts.unsavedRecord);
      return;
    }
    setRows((rs) => [...rs, { key: nextKey++, id: "", name: "", draft: "", editing: true }]);
  };

  const cancel = (row: Row) => {
    if (row.id === "") setRows((rs) => rs.filter((r) => r.key !== row.key));
    else update(row.key, { draft: row.name, editing: false });
  };

  const save = async (row: Row) => {
    const trimmed = row.draft.trim();
    if (trimmed === "") {
      refuse(texts.feeProjectRequired);
      return;
    }
    const sent = trimSent ? trimmed : row.draft;
    try {
      if (row.id) {
        await feeItemApi.rename(row.id, sent);
        update(row.key, { name: sent, draft: sent, editing: false });
        success(texts.modifySuccess);
      } else {
        const id = await feeItemApi.add(sent);
        update(row.key, { id, name: sent, draft: sent, editing: false });
        success(texts.addSuccess);
      }
      onChanged();
    } catch (err) {
      failure(err, "save");
    }
  };

  const remove = async (row: Row) => {
    try {
      await feeItemApi.remove(row.id);
      setRows((rs) => rs.filter((r) => r.key !== row.key));
      success(texts.deleteSuccess);
      onChanged();
    } catch (err) {
      failure(err, "delete");
    }
  };

  return (
    <FormDialog
      isOpen={open}
      onClose={onClose}
      size="lg"
      scrollBehavior="inside"
      title={texts.title}
      closeLabel={texts.close}
    >
      <div>
        <Button size="sm" color="primary" variant="flat" onPress={add}>
          {texts.addFeeType}
        </Button>
      </div>
      {loading ? (
        <LoadingRow />
      ) : (
        <Table aria-label={texts.title} removeWrapper>
          <TableHeader>
            <TableColumn>{texts.colName}</TableColumn>
            <TableColumn align="end">{texts.colActions}</TableColumn>
          </TableHeader>
          <TableBody emptyContent={texts.empty} items={rows}>
            {(row) => (
              <TableRow key={row.key}>
                <TableCell>
                  {row.editing ? (
                    <Input
                      size="sm"
                      isClearable
                      aria-label={texts.nameAria ?? texts.colName}
                      placeholder={texts.namePlaceholder}
                      value={row.draft}
                      onValueChange={(v) => update(row.key, { draft: v })}
                      onClear={() => update(row.key, { draft: "" })}
                    />
                  ) : (
                    row.name
                  )}
                </TableCell>
                <TableCell>
                  <div className="flex justify-end gap-1">
                    {row.editing ? (
                      <>
                        <Button size="sm" color="primary" variant="light" onPress={() => void save(row)}>
                          {texts.save}
                        </Button>
                        <Button size="sm" variant="light" onPress={() => cancel(row)}>
                          {texts.cancel}
                        </Button>
                      </>
                    ) : (
                      <>
                        <Button size="sm" variant="light" onPress={() => update(row.key, { editing: true })}>
                          {texts.edit}
                        </Button>
                        <Button size="sm" color="danger" variant="light" onPress={() => void remove(row)}>
                          {texts.delete}
                        </Button>
                      </>
                    )}
                  </div>
                </TableCell>
              </TableRow>
            )}
          </TableBody>
        </Table>
      )}
    </FormDialog>
  );
}
