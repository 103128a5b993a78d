import { useSyncExternalStore } from 'react';
import { flushSync } from 'react-dom';
import { createRoot, type Root } from 'react-dom/client';
import { useShownPalette } from '../theme/shownTheme';
import { AlertDialog, type DialogButton } from './AlertDialog';

export interface DialogRequest {
  title: string;
  message: string;
  /** At least one. */
  buttons: readonly DialogButton[];
  cancelIndex: number;
}

interface QueuedDialog extends DialogRequest {
  id: number;
}

// Dialogs asked for while one is open wait their turn, as a phone's own alerts do.
let queue: readonly QueuedDialog[] = [];
let nextId = 1;
const listeners = new Set<() => void>();
let host: { container: HTMLElement; root: Root } | null = null;

function changed(): void {
  for (const listener of [...listeners]) listener();
}

function subscribe(listener: () => void): () => void {
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
  };
}

const front = (): QueuedDialog | null => queue[0] ?? null;

/**
 * The press of one button of the dialog shown: the dialog is gone from the page (the focus back
 * where it was) before the button's handler runs, so the handler may move the focus or ask again.
 */
function answer(id: number, index: number): void {
  const shown = front();
  if (shown?.id !== id) return;
  flushSync(() => {
    queue = queue.slice(1);
    changed();
  });
  shown.buttons[index]?.onPress?.();
}

function DialogLayer() {
  const shown = useSyncExternalStore(subscribe, front, front);
  const theme = useShownPalette();
  if (!shown) return null;
  return (
    <AlertDialog
      key={shown.id}
      title={shown.title}
      message={shown.message}
      buttons={shown.buttons}
      cancelIndex={shown.cancelIndex}
      theme={theme}
      onAnswer={(index) => { answer(shown.id, index); }}
    />
  );
}

// The layer draws in its own root at the end of the page, so a dialog shows whichever screen
// (or none) is drawn, and above all of them.
function ensureHost(): void {
  if (host?.container.isConnected) return;
  host?.root.unmount();
  const container = document.createElement('div');
  container.id = 'mv-dialogs';
  document.body.append(container);
  const root = createRoot(container);
  root.render(<DialogLayer />);
  host = { container, root };
}

export function openDialog(request: DialogRequest): void {
  queue = [...queue, { ...request, id: nextId++ }];
  changed();
  ensureHost();
}

/** Whether a dialog holds the keyboard now. */
export function inPageDialogShown(): boolean {
  return queue.length > 0;
}
