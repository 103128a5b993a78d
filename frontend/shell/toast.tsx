import { type RefObject, useLayoutEffect, useSyncExternalStore } from 'react';
import { Toaster, toast } from 'sonner';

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
export function showToast({ type = 'info', text1, text2, durationMs }: ToastMessage): ToastId {
  const options = {
    ...(text2 ? { description: <span style={TEXT}>{text2}</span> } : {}),
    ...(durationMs === undefined ? {} : { duration: durationMs }),
  };
  if (type === 'success') return toast.success(text1, options);
  if (type === 'error') return toast.error(text1, options);
  return toast.info(text1, options);
}

export function dismissToast(id: ToastId): void {
  toast.dismiss(id);
}

// The top edge below which toasts appear: a screen with a fixed header (the exam's clock and
// subject tabs) pushes them below it, so a toast never hides the clock or a tab.
let clearance = 0;
const clearanceListeners = new Set<() => void>();

function setToastClearance(value: number): void {
  const next = Math.max(0, Math.round(value));
  if (next === clearance) return;
  clearance = next;
  for (const listener of [...clearanceListeners]) listener();
}

export function toastClearance(): number {
  return clearance;
}

function subscribeClearance(listener: () => void): () => void {
  clearanceListeners.add(listener);
  return () => {
    clearanceListeners.delete(listener);
  };
}

/**
 * While `active`, toasts appear below the bottom edge of `ref`'s element (measured again when
 * the window is resized); afterwards they go back to the top.
 */
export function useToastClearance(ref: RefObject<HTMLElement | null>, active = true): void {
  useLayoutEffect(() => {
    if (!active) return undefined;
    const measure = () => {
      const element = ref.current;
      setToastClearance(element ? element.getBoundingClientRect().bottom : 0);
    };
    measure();
    window.addEventListener('resize', measure);
    const observer = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(measure);
    if (ref.current && observer) observer.observe(ref.current);
    return () => {
      window.removeEventListener('resize', measure);
      observer?.disconnect();
      setToastClearance(0);
    };
  }, [ref, active]);
}

/** Where toasts appear: once, at the root. */
export function ToastHost() {
  const top = useSyncExternalStore(subscribeClearance, toastClearance, toastClearance);
  const offset = top > 0 ? { top: top + 8 } : undefined;
  return <Toaster position="top-center" closeButton={false} toastOptions={{ style: TEXT }} {...(offset ? { offset } : {})} />;
}
