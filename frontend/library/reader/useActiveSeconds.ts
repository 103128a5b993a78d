import { useCallback, useEffect, useRef } from 'react';
import { pageVisibility, type VisibilitySource } from '../../shell/pageVisibility';

/**
 * A stable function answering the whole seconds (rounded) the application has been active since
 * the calling screen mounted, the running span included. Time while the page is hidden is never
 * counted.
 */
export function useActiveSeconds(visibility: VisibilitySource = pageVisibility, now: () => number = Date.now): () => number {
  const clock = useRef(now);
  const counted = useRef(0);
  const since = useRef<number | null>(null);

  useEffect(() => {
    clock.current = now;
  });

  useEffect(() => {
    counted.current = 0;
    since.current = visibility.isActive() ? clock.current() : null;
    return visibility.subscribe((active) => {
      if (active) {
        since.current ??= clock.current();
      } else if (since.current !== null) {
        counted.current += clock.current() - since.current;
        since.current = null;
      }
    });
  }, [visibility]);

  return useCallback(() => {
    const running = since.current === null ? 0 : clock.current() - since.current;
    return Math.round((counted.current + running) / 1000);
  }, []);
}
