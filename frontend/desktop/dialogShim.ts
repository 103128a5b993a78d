export interface DialogButton {
  text: string;
  /** "cancel" marks the button that Cancel stands for. */
  style?: 'default' | 'cancel' | 'destructive';
  onPress?: () => void;
}

/** What the browser is asked to show for one dialog call. */
export type DialogPlan =
  | { kind: 'alert'; text: string; button: DialogButton | undefined }
  | { kind: 'confirm'; text: string; confirm: DialogButton; cancel: DialogButton };

type Presenter = (title: string | undefined, message: string | undefined, buttons: unknown) => void;

// Until the shim is installed (no page window) a dialog shows nothing.
let present: Presenter = () => undefined;

/**
 * The one dialog call of the front end. A browser dialog offers at most two
 * choices, so with more buttons only the cancel and the last other one count.
 */
export function showDialog(title: string, message?: string, buttons?: readonly DialogButton[]): void {
  present(title, message, buttons);
}

export function planDialog(title: string | undefined, message: string | undefined, buttons: unknown): DialogPlan {
  const text = [title, message].filter((part) => typeof part === 'string' && part !== '').join('\n\n');
  const list: readonly DialogButton[] = Array.isArray(buttons) ? (buttons as DialogButton[]) : [];
  const [first] = list;
  if (list.length < 2 || first === undefined) return { kind: 'alert', text, button: first };

  const cancelIndex = Math.max(0, list.findIndex((button) => button.style === 'cancel'));
  // The last button that is not the cancel one.
  const confirmIndex = cancelIndex === list.length - 1 ? list.length - 2 : list.length - 1;
  const cancel = list[cancelIndex] ?? first;
  const confirm = list[confirmIndex] ?? first;
  return { kind: 'confirm', text, confirm, cancel };
}

/** Routes the dialog call to the browser's own alert and confirm dialogs. */
export function installDialogShim(): void {
  if (typeof window === 'undefined') return;
  present = (title, message, buttons) => {
    const plan = planDialog(title, message, buttons);
    if (plan.kind === 'alert') {
      window.alert(plan.text);
      plan.button?.onPress?.();
      return;
    }
    const chosen = window.confirm(plan.text) ? plan.confirm : plan.cancel;
    chosen.onPress?.();
  };
}
