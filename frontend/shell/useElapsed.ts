import { useEffect, useState } from 'react';

/** The page's animation frames and their clock; tests give their own. */
export interface FrameClock {
  now: () => number;
  request: (callback: () => void) => number;
  cancel: (handle: number) => void;
}

export const pageFrameClock: FrameClock = {
  now: () => performance.now(),
  request: (callback) => requestAnimationFrame(callback),
  cancel: (handle) => {
    cancelAnimationFrame(handle);
  },
};

/**
 * Milliseconds since `running` turned true, updated every frame and held at `until` once there;
 * 0 while not running. Frames are measured against the clock, not counted.
 */
export function useElapsed(running: boolean, until: number, clock: FrameClock = pageFrameClock): number {
  const [elapsed, setElapsed] = useState(0);
  useEffect(() => {
    if (!running) return undefined;
    const start = clock.now();
    let handle = 0;
    const tick = () => {
      const t = Math.min(until, clock.now() - start);
      setElapsed(t);
      if (t < until) handle = clock.request(tick);
    };
    handle = clock.request(tick);
    return () => {
      clock.cancel(handle);
    };
  }, [clock, running, until]);
  return running ? elapsed : 0;
}
