import { type RefObject, useRef } from 'react';

export interface KeyboardInset<T extends HTMLElement> {
  /** For the caller's container, which pads its bottom by the inset. */
  ref: RefObject<T | null>;
  inset: number;
}

/** A desktop window has no on-screen keyboard covering it, so the inset is always 0. */
export function useKeyboardInset<T extends HTMLElement = HTMLDivElement>(): KeyboardInset<T> {
  const ref = useRef<T>(null);
  return { ref, inset: 0 };
}
