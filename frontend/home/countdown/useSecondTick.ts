import { useLayoutEffect, useState } from 'react';

/**
 * The clock's time, read again every second while `running`, and at once when it starts running.
 * Every reading comes from the clock, so a late or skipped tick never puts the time behind.
 */
export function useSecondTick(running: boolean, clock: () => number = Date.now): number {
  const [now, setNow] = useState(clock);
  // Before paint, so a screen coming back into focus never shows the time it was left with.
  useLayoutEffect(() => {
    if (!running) return undefined;
    const read = () => {
      setNow(clock());
    };
    read();
    const timer = setInterval(read, 1000);
    return () => {
      clearInterval(timer);
    };
  }, [clock, running]);
  return now;
}
