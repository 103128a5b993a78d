import { useSyncExternalStore } from 'react';

// Whether the system asks for reduced motion, with change events.
export interface ReducedMotionSource {
  isReduced: () => boolean;
  subscribe: (listener: () => void) => () => void;
}

const QUERY = '(prefers-reduced-motion: reduce)';

function query(): MediaQueryList | null {
  return typeof window !== 'undefined' && typeof window.matchMedia === 'function' ? window.matchMedia(QUERY) : null;
}

export const systemReducedMotion: ReducedMotionSource = {
  isReduced: () => query()?.matches ?? false,
  subscribe(listener) {
    const list = query();
    if (!list) return () => undefined;
    list.addEventListener('change', listener);
    return () => {
      list.removeEventListener('change', listener);
    };
  },
};

/** Read at mount and followed as the setting changes. */
export function useReducedMotion(source: ReducedMotionSource = systemReducedMotion): boolean {
  return useSyncExternalStore(source.subscribe, source.isReduced, source.isReduced);
}
