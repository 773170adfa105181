import { Spinner } from "@heroui/react";

/** Full-window screen on the splash colour, shown while texts load or the client boots. */
export function LoadingScreen({ text, spinner = false }: { text: string; spinner?: boolean }) {
  return (
    <div className="korvex-splash fixed inset-0 flex flex-col items-center justify-center gap-3 text-sm" role="status">
      {spinner ? <Spinner color="white" size="md" /> : null}
      <span>{text}</span>
    </div>
  );
}
