import type { DialogButton } from '../shell/widgets/AlertDialog';
import { type DialogRequest, openDialog } from '../shell/widgets/dialogLayer';

export type { DialogButton };

type Presenter = (title: string | undefined, message: string | undefined, buttons: unknown) => void;

// Until the shim is installed (no page window) a dialog shows nothing.
let present: Presenter = () => undefined;

/** The one dialog call of the front end: a title, a message and the buttons, in the caller's words. */
export function showDialog(title: string, message?: string, buttons?: readonly DialogButton[]): void {
  present(title, message, buttons);
}

const isButton = (value: unknown): value is DialogButton =>
  typeof value === 'object' && value !== null && typeof (value as DialogButton).text === 'string';

/**
 * What one dialog call shows. Without buttons there is one "OK" that only closes it. The cancel
 * button, which Escape stands for, is the first of style "cancel", or else the first button.
 */
export function planDialog(title: string | undefined, message: string | undefined, buttons: unknown): DialogRequest {
  const given = Array.isArray(buttons) ? (buttons as unknown[]).filter(isButton) : [];
  const list: readonly DialogButton[] = given.length > 0 ? given : [{ text: 'OK' }];
  return {
    title: typeof title === 'string' ? title : '',
    message: typeof message === 'string' ? message : '',
    buttons: list,
    cancelIndex: Math.max(0, list.findIndex((button) => button.style === 'cancel')),
  };
}

/** Shows every dialog in the page itself, with the caller's button words. */
export function installDialogShim(): void {
  if (typeof window === 'undefined') return;
  present = (title, message, buttons) => {
    openDialog(planDialog(title, message, buttons));
  };
}
