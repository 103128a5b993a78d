import { useSyncExternalStore } from 'react';
import { Toaster, toast } from 'sonner';
import { useShownPalette } from './theme/shownTheme';
import { measureClearance, subscribeClearance, toastClearance } from './toastClearance';

export type ToastType = 'success' | 'error' | 'info';

export interface ToastMessage {
  type?: ToastType;
  text1: string;
  text2?: string;
  /** How long the toast stays up; the toast host's default otherwise. */
  durationMs?: number;
  /**
   * The toast tells of a screen being left (a save, a failed start) and belongs to the screen
   * underneath: a screen's own toasts otherwise go when it does.
   */
  outlivesScreen?: boolean;
}

export type ToastId = string | number;

const TEXT = { fontFamily: 'DMSans-Regular, system-ui, sans-serif', fontSize: 16 } as const;
/** Sonner's own distance from the window's top edge. */
export const TOAST_EDGE_GAP = 24;

/** The global toast; screens report failures and successes through it. */
export function showToast({ type = 'info', text1, text2, durationMs }: ToastMessage, id?: ToastId): ToastId {
  // A header may have moved since it was last measured (a page scrolled, a screen opened).
  measureClearance();
  const options = {
    ...(text2 ? { description: <span style={TEXT}>{text2}</span> } : {}),
    ...(durationMs === undefined ? {} : { duration: durationMs }),
    ...(id === undefined ? {} : { id }),
  };
  if (type === 'success') return toast.success(text1, options);
  if (type === 'error') return toast.error(text1, options);
  return toast.info(text1, options);
}

// Toasts asked for with showToastAfterFrame that have not shown yet.
const held = new Set<ToastId>();
let heldCount = 0;

/**
 * Shows the toast in a frame after the one being drawn: for a toast that comes with a large
 * redraw (the quiz moving to its next subject), so that mounting and measuring it do not lengthen
 * that frame. Answers its id at once; taken down before it shows, it never does. Where frames do
 * not run (a hidden page) it shows at the event loop's next turn.
 */
export function showToastAfterFrame(message: ToastMessage): ToastId {
  heldCount += 1;
  const id = `after-frame-${String(heldCount)}`;
  held.add(id);
  const show = () => {
    if (held.delete(id)) showToast(message, id);
  };
  if (typeof requestAnimationFrame === 'function' && document.visibilityState === 'visible') {
    requestAnimationFrame(() => {
      setTimeout(show, 0);
    });
  } else {
    setTimeout(show, 0);
  }
  return id;
}

export function dismissToast(id: ToastId): void {
  if (held.delete(id)) return;
  toast.dismiss(id);
}

/** Where toasts appear: once, at the root, in the palette the window shows. */
export function ToastHost() {
  const top = useSyncExternalStore(subscribeClearance, toastClearance, toastClearance);
  const palette = useShownPalette();
  // Narrow windows have an offset of their own; both keep below the headers.
  const offset = top > 0 ? { top: top + 8 } : undefined;
  const look = { ...TEXT, background: palette.card, color: palette.text, borderColor: palette.border };
  return (
    <Toaster
      position="top-center"
      theme={palette.mode}
      closeButton={false}
      toastOptions={{ style: look }}
      {...(offset ? { offset, mobileOffset: offset } : {})}
    />
  );
}
