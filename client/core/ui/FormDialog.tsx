/**
 * Dialogs of the pages: `FormDialog` is a titled form with Cancel and a confirm
 * button (or a lone Close button when it confirms nothing); `DialogFooter` is
 * that footer on its own, for dialogs that lay out their own body.
 */
import { Button, Modal, ModalBody, ModalContent, ModalFooter, ModalHeader, type ModalProps } from "@heroui/react";
import type { ReactNode } from "react";

export interface DialogFooterProps {
  cancelLabel: string;
  confirmLabel: string;
  onCancel: () => void;
  onConfirm: () => void;
  /** The confirm button spins and takes no presses while the dialog's work runs. */
  busy?: boolean;
  confirmColor?: "primary" | "danger" | "success" | "warning";
  confirmDisabled?: boolean;
  confirmTestId?: string;
}

/** Cancel (flat) and confirm (primary unless told) at the foot of a dialog. */
export function DialogFooter({
  cancelLabel,
  confirmLabel,
  onCancel,
  onConfirm,
  busy,
  confirmColor = "primary",
  confirmDisabled,
  confirmTestId,
}: DialogFooterProps) {
  return (
    <ModalFooter>
      <Button variant="flat" onPress={onCancel}>
        {cancelLabel}
      </Button>
      <Button
        color={confirmColor}
        isLoading={busy}
        isDisabled={confirmDisabled}
        onPress={onConfirm}
        data-testid={confirmTestId}
      >
        {confirmLabel}
      </Button>
    </ModalFooter>
  );
}

interface DialogFrame {
  isOpen: boolean;
  /** Closing by the cross, Escape, the backdrop, Cancel or Close. */
  onClose: () => void;
  title: ReactNode;
  children: ReactNode;
  size?: ModalProps["size"];
  scrollBehavior?: ModalProps["scrollBehavior"];
  /** False keeps the dialog open on a backdrop click. */
  isDismissable?: boolean;
}

/** With a confirm action: Cancel and confirm. */
export type ConfirmingDialogProps = DialogFrame & Omit<DialogFooterProps, "onCancel">;

/** Without one: a lone Close button. */
export type ClosingDialogProps = DialogFrame & { closeLabel: string };

export type FormDialogProps = ConfirmingDialogProps | ClosingDialogProps;

/** A dialog holding a form or a detail: title, the body in a column, and its footer. */
export function FormDialog(props: FormDialogProps) {
  const { isOpen, onClose, title, children, size, scrollBehavior, isDismissable } = props;
  const frame: Partial<ModalProps> = {};
  if (size) frame.size = size;
  if (scrollBehavior) frame.scrollBehavior = scrollBehavior;
  if (isDismissable !== undefined) frame.isDismissable = isDismissable;
  return (
    <Modal isOpen={isOpen} onClose={onClose} {...frame}>
      <ModalContent>
        <ModalHeader>{title}</ModalHeader>
        <ModalBody className="gap-3">{children}</ModalBody>
        {"closeLabel" in props ? (
          <ModalFooter>
            <Button variant="flat" onPress={onClose}>
              {props.closeLabel}
            </Button>
          </ModalFooter>
        ) : (
          <DialogFooter
            onCancel={onClose}
            cancelLabel={props.cancelLabel}
            confirmLabel={props.confirmLabel}
            onConfirm={props.onConfirm}
            busy={props.busy}
            confirmColor={props.confirmColor}
            confirmDisabled={props.confirmDisabled}
            confirmTestId={props.confirmTestId}
          />
        )}
      </ModalContent>
    </Modal>
  );
}
