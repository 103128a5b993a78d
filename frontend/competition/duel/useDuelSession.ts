import { useEffect, useReducer, useRef, useState } from 'react';
import type { VisibilitySource } from '../../shell/pageVisibility';
import { createDuelSession, type DuelCalls, type DuelSession } from './duelSession';

export interface DuelSessionHookOptions {
  now?: () => number;
  /** Tells when the page goes away, which closes no screen: an open duel is left then. */
  page?: Pick<VisibilitySource, 'subscribeLeave'>;
}

/**
 * One duel session for as long as the screen is open, redrawing the screen on every change.
 * Closing (which leaves an open duel) waits a tick: a development remount runs the cleanup and
 * the effect again at once, and must not leave the duel the student is playing.
 */
export function useDuelSession(api: DuelCalls, { now, page }: DuelSessionHookOptions = {}): DuelSession {
  const [, redraw] = useReducer((count: number) => count + 1, 0);
  const [session] = useState(() => createDuelSession({ api, onChange: redraw, now }));
  const closing = useRef<ReturnType<typeof setTimeout> | null>(null);

  useEffect(() => {
    if (closing.current !== null) clearTimeout(closing.current);
    closing.current = null;
    return () => {
      closing.current = setTimeout(() => {
        closing.current = null;
        session.close();
      }, 0);
    };
  }, [session]);

  useEffect(() => page?.subscribeLeave?.(session.pageGone), [page, session]);

  return session;
}
