import { type RefObject, useCallback, useEffect, useRef } from 'react';

/**
 * A function that scrolls the element to its end on the next frame (smoothly unless motion is
 * reduced); calls within one frame coalesce, and a pending scroll is dropped on unmount.
 */
export function useScrollToEnd(element: RefObject<HTMLElement | null>, reducedMotion: boolean): () => void {
  const frame = useRef<number | null>(null);
  const toEnd = useCallback(() => {
    if (typeof requestAnimationFrame !== 'function') return;
    if (frame.current !== null) cancelAnimationFrame(frame.current);
    frame.current = requestAnimationFrame(() => {
      frame.current = null;
      const box = element.current;
      if (box && typeof box.scrollTo === 'function') {
        box.scrollTo({ top: box.scrollHeight, behavior: reducedMotion ? 'auto' : 'smooth' });
      }
    });
  }, [element, reducedMotion]);
  useEffect(
    () => () => {
      if (frame.current !== null) cancelAnimationFrame(frame.current);
    },
    [],
  );
  return toEnd;
}
