import { Spinner } from "@heroui/react";

/** A small spinner in place of a list still loading. */
export function LoadingRow() {
  return (
    <div className="flex justify-center p-4">
      <Spinner size="sm" />
    </div>
  );
}
