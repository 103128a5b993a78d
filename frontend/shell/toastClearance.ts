import { type RefObject, useLayoutEffect } from 'react';

// The top edge below which toasts appear. Every header on screen (a screen's header row, the
// exam's clock and subject tabs) registers here, so a toast never hides a title, the clock or a
// button in the header. Screens further down the stack are not displayed and measure nothing.
let clearance = 0;
const clearanceListeners = new Set<() => void>();
const headers = new Set<RefObject<HTMLElement | null>>();

function setToastClearance(value: number): void {
  const next = Math.max(0, Math.round(value));
  if (next === clearance) return;
  clearance = next;
  for (const listener of [...clearanceListeners]) listener();
}

/** The lowest bottom edge of the registered headers that show at the window's top. */
export function measureClearance(): void {
  let lowest = 0;
  for (const ref of headers) {
    const box = ref.current?.getBoundingClientRect();
    // Not displayed, or scrolled away above the window.
    if (!box || box.bottom <= 0 || (box.height === 0 && box.width === 0)) continue;
    lowest = Math.max(lowest, box.bottom);
  }
  setToastClearance(lowest);
}

export function toastClearance(): number {
  return clearance;
}

export function subscribeClearance(listener: () => void): () => void {
  clearanceListeners.add(listener);
  return () => {
    clearanceListeners.delete(listener);
  };
}

/**
 * While `active`, toasts appear below the bottom edge of `ref`'s element (measured when it is
 * drawn, when it or the window changes size, and as each toast is shown); afterwards they go back
 * to the top.
 */
export function useToastClearance(ref: RefObject<HTMLElement | null>, active = true): void {
  useLayoutEffect(() => {
    if (!active) return undefined;
    headers.add(ref);
    measureClearance();
    // One window listener serves every header: it goes only with the last of them.
    if (headers.size === 1) window.addEventListener('resize', measureClearance);
    const observer = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(measureClearance);
    if (ref.current && observer) observer.observe(ref.current);
    return () => {
      headers.delete(ref);
      if (headers.size === 0) window.removeEventListener('resize', measureClearance);
      observer?.disconnect();
      measureClearance();
    };
  }, [ref, active]);
}
