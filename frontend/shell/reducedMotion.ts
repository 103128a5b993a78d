import { useSyncExternalStore } from 'react';
import { mediaQueryFlag } from './mediaQuery';

// Whether the system asks for reduced motion, with change events.
export interface ReducedMotionSource {
  isReduced: () => boolean;
  subscribe: (listener: () => void) => () => void;
}

const reduced = mediaQueryFlag('(prefers-reduced-motion: reduce)');

export const systemReducedMotion: ReducedMotionSource = { isReduced: reduced.matches, subscribe: reduced.subscribe };

/** Read at mount and followed as the setting changes. */
export function useReducedMotion(source: ReducedMotionSource = systemReducedMotion): boolean {
  return useSyncExternalStore(source.subscribe, source.isReduced, source.isReduced);
}
