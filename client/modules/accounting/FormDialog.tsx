/** The dialogs of the accounting pages: a titled form with cancel and confirm, and that footer on its own. */
import { Button, Modal, ModalBody, ModalContent, ModalFooter, ModalHeader, type ModalProps } from "@heroui/react";
import type { ReactNode } from "react";

export interface DialogFooterProps {
  cancelLabel: string;
  confirmLabel: string;
  onCancel: () => void;
  onConfirm: () => void;
  /** The confirm button spins while the dialog's work runs. */
  busy?: boolean;
}

/** Cancel (flat) and confirm (primary) at the foot of a dialog. */
export function DialogFooter({ cancelLabel, confirmLabel, onCancel, onConfirm, busy }: DialogFooterProps) {
  return (
    <ModalFooter>
      <Button variant="flat" onPress={onCancel}>
        {cancelLabel}
      </Button>
      <Button color="primary" isLoading={busy} onPress={onConfirm}>
        {confirmLabel}
      </Button>
    </ModalFooter>
  );
}

export interface FormDialogProps extends Omit<DialogFooterProps, "onCancel"> {
  isOpen: boolean;
  /** Closing by the cross, Escape, the backdrop or cancel. */
  onClose: () => void;
  title: ReactNode;
  children: ReactNode;
  size?: ModalProps["size"];
  scrollBehavior?: ModalProps["scrollBehavior"];
}

/** A dialog holding a form: title, the fields in a column, cancel and confirm. */
export function FormDialog({ isOpen, onClose, title, children, size, scrollBehavior, ...footer }: FormDialogProps) {
  return (
    <Modal isOpen={isOpen} onClose={onClose} size={size} scrollBehavior={scrollBehavior}>
      <ModalContent>
        <ModalHeader>{title}</ModalHeader>
        <ModalBody className="gap-3">{children}</ModalBody>
        <DialogFooter onCancel={onClose} {...footer} />
      </ModalContent>
    </Modal>
  );
}
