import { useEffect, useState } from 'react';

/**
 * How many rows of a long list to draw: the first `first` at once, all of them once that first
 * screenful has been painted, so that opening a screen is not held up by rows below the fold.
 * After that the whole list is drawn at once, as it then changes only by a few rows.
 */
export function useBatchedCount(total: number, first: number): number {
  const [all, setAll] = useState(false);
  const waiting = !all && total > first;
  useEffect(() => {
    if (!waiting) return undefined;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const rest = () => {
      // A task after the frame, so that the frame shows the first rows.
      timer = setTimeout(() => {
        setAll(true);
      }, 0);
    };
    const frame = typeof requestAnimationFrame === 'function' ? requestAnimationFrame(rest) : (rest(), 0);
    return () => {
      if (typeof cancelAnimationFrame === 'function') cancelAnimationFrame(frame);
      clearTimeout(timer);
    };
  }, [waiting]);
  return all ? total : Math.min(total, first);
}
