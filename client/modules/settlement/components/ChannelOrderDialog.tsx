/** The channel order dialog: a new order or a listed one; currency and status keep their values (no field for them). */
import { Input, Select, SelectItem, Textarea } from "@heroui/react";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { runAction } from "../../../core/actions/actions";
import { FormDialog } from "../../../core/ui/FormDialog";
import { firstKey } from "../../../core/ui/FilterBar";
import { toast } from "../../../core/toast/toast";
import { channelOrderApi } from "../api";
import { CHANNELS, channelOrderFault, SETTLE_STATUSES, type ChannelOrderForm } from "../rules";

export interface ChannelOrderDialogProps {
  id?: string | number;
  initial: ChannelOrderForm;
  onClose: () => void;
  onSaved: () => void;
}

export function ChannelOrderDialog({ id, initial, onClose, onSaved }: ChannelOrderDialogProps) {
  const { t } = useTranslation("analysis");
  const [form, setForm] = useState<ChannelOrderForm>(initial);
  const [busy, setBusy] = useState(false);
  const set = (values: Partial<ChannelOrderForm>) => setForm((f) => ({ ...f, ...values }));
  const label = (k: string) => t(`channelOrders.form.${k}`);
  const field = (k: keyof ChannelOrderForm, type = "text") => (
    <Input
      size="sm"
      type={type}
      label={label(k)}
      value={form[k]}
      onValueChange={(v) => set({ [k]: v } as Partial<ChannelOrderForm>)}
    />
  );

  const save = async () => {
    const fault = channelOrderFault(form);
    if (fault) {
      toast.error(label(fault));
      return;
    }
    setBusy(true);
    await runAction(() => channelOrderApi.save(form, id), {
      success: t("channelOrders.toast.saved"),
      then: () => {
        onClose();
        onSaved();
      },
    });
    setBusy(false);
  };

  return (
    <FormDialog
      isOpen
      onClose={onClose}
      size="2xl"
      title={id === undefined ? t("channelOrders.form.createTitle") : t("channelOrders.form.editTitle")}
      cancelLabel={t("channelOrders.form.cancel")}
      confirmLabel={t("channelOrders.form.save")}
      confirmTestId="channel-order-save"
      onConfirm={() => void save()}
      busy={busy}
    >
      <div className="grid grid-cols-2 gap-3">
        <Select
          size="sm"
          label={label("channel")}
          disallowEmptySelection
          selectedKeys={form.channel ? [form.channel] : []}
          onSelectionChange={(keys) => set({ channel: firstKey(keys, form.channel) })}
        >
          {CHANNELS.map(([value, name]) => (
            <SelectItem key={value}>{name}</SelectItem>
          ))}
        </Select>
        {field("orderNo")}
      </div>
      <div className="grid grid-cols-2 gap-3">
        {field("marketplaceName")}
        {field("orderDate", "date")}
      </div>
      <div className="grid grid-cols-3 gap-3">
        {field("amount", "number")}
        {field("feeAmount", "number")}
        {field("netAmount", "number")}
      </div>
      <div className="grid grid-cols-2 gap-3">
        <Select
          size="sm"
          label={label("settleStatus")}
          disallowEmptySelection
          selectedKeys={[form.settleStatus]}
          onSelectionChange={(keys) => set({ settleStatus: firstKey(keys, form.settleStatus) })}
        >
          {SETTLE_STATUSES.map((s) => (
            <SelectItem key={s}>{t(`channelOrders.settle.${s}`)}</SelectItem>
          ))}
        </Select>
        <Textarea
          size="sm"
          minRows={1}
          label={label("remark")}
          value={form.remark}
          onValueChange={(v) => set({ remark: v })}
        />
      </div>
    </FormDialog>
  );
}
