import { Button } from "@heroui/react";
import type { ReactNode } from "react";

/** The actions cell of a list row: the row's own buttons, then Detail. */
export function RowActions({
  children,
  detail,
  onDetail,
}: {
  children: ReactNode;
  detail: string;
  onDetail: () => void;
}) {
  return (
    <div className="flex gap-1">
      {children}
      <Button size="sm" variant="light" onPress={onDetail}>
        {detail}
      </Button>
    </div>
  );
}
