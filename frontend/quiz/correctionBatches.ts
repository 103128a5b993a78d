import { type RefObject, useEffect, useState } from 'react';

export const FIRST_BATCH = 3;
export const BATCH = 3;
/** Cards are added while the end of the list is within three screens below the visible one. */
const AHEAD = '0px 0px 300% 0px';

/**
 * How many cards of a long list to draw: a first few, then a batch more each time the marker after
 * the last drawn card comes near the visible part of `root`. Starts again when `listKey` changes.
 * Where the page cannot watch the marker, every card is drawn.
 */
export function useCardBatches(total: number, listKey: string, root: RefObject<HTMLElement | null>, marker: RefObject<HTMLElement | null>): number {
  const [state, setState] = useState({ listKey, count: FIRST_BATCH });
  let count = state.count;
  if (state.listKey !== listKey) {
    count = FIRST_BATCH;
    setState({ listKey, count });
  }
  const watchable = typeof IntersectionObserver === 'function';
  const shown = watchable ? Math.min(total, count) : total;

  useEffect(() => {
    const element = marker.current;
    if (!watchable || !element || shown >= total) return undefined;
    // Watched afresh after each batch, so a marker still in range adds the next batch at once.
    const observer = new IntersectionObserver(
      (entries) => {
        if (entries.some((entry) => entry.isIntersecting)) {
          setState((current) => (current.listKey === listKey ? { listKey, count: Math.min(total, current.count + BATCH) } : current));
        }
      },
      { root: root.current, rootMargin: AHEAD },
    );
    observer.observe(element);
    return () => {
      observer.disconnect();
    };
  }, [listKey, marker, root, shown, total, watchable]);

  return shown;
}
