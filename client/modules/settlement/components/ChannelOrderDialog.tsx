/** The channel order dialog: a new order or a listed one; currency and status keep their values (no field for them). */
import { Select, SelectItem, Textarea } from "@heroui/react";
import { useTranslation } from "react-i18next";
import { firstKey } from "../../../core/ui/FilterBar";
import { channelOrderApi } from "../api";
import { CHANNELS, channelOrderFault, SETTLE_STATUSES, type ChannelOrderForm } from "../rules";
import { RecordDialog } from "./RecordDialog";

export interface ChannelOrderDialogProps {
  id?: string | number;
  initial: ChannelOrderForm;
  onClose: () => void;
  onSaved: () => void;
}

const saveOrder = (form: ChannelOrderForm, id?: string | number) => channelOrderApi.save(form, id);

export function ChannelOrderDialog(props: ChannelOrderDialogProps) {
  const { t } = useTranslation("analysis");
  return (
    <RecordDialog
      {...props}
      ns="analysis"
      prefix="channelOrders"
      fault={channelOrderFault}
      save={saveOrder}
      confirmTestId="channel-order-save"
    >
      {({ form, set, label, field }) => (
        <>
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
        </>
      )}
    </RecordDialog>
  );
}
