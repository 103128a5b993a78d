import { useCallback, useEffect, useRef } from 'react';
import { nextTurnAt } from './bannerRules';

const systemNow = () => Date.now();

/**
 * Calls `turn` every turn period while `active`, never within the pause after the student's last
 * move. Deadlines are kept against the clock, so a late timer or a move in between only moves the
 * next turn later. Answers the function that notes a move.
 */
export function useAutoTurn(active: boolean, turn: () => void, now: () => number = systemNow): () => void {
  const latestTurn = useRef(turn);
  const lastMoveAt = useRef<number | null>(null);

  useEffect(() => {
    latestTurn.current = turn;
  });

  useEffect(() => {
    if (!active) return;
    let lastTurnAt = now();
    let timer: ReturnType<typeof setTimeout> | undefined;

    const schedule = () => {
      timer = setTimeout(fire, Math.max(0, nextTurnAt(lastTurnAt, lastMoveAt.current) - now()));
    };
    function fire() {
      const at = now();
      // A clock set back must not hold the strip still until it catches up.
      if (at < lastTurnAt) lastTurnAt = at;
      if (lastMoveAt.current !== null && at < lastMoveAt.current) lastMoveAt.current = at;
      if (at >= nextTurnAt(lastTurnAt, lastMoveAt.current)) {
        lastTurnAt = at;
        latestTurn.current();
      }
      schedule();
    }

    schedule();
    return () => {
      clearTimeout(timer);
    };
  }, [active, now]);

  return useCallback(() => {
    lastMoveAt.current = now();
  }, [now]);
}
