import { useCallback, useEffect, useState } from 'react';

/**
 * Whole seconds left until a deadline, counted against the clock rather than by timer ticks, so a
 * slow or paused page never stretches the wait. `restart` starts a new wait of that many seconds.
 */
export function useCooldown(initialSeconds: number, now: () => number = Date.now): { seconds: number; restart: (seconds: number) => void } {
  const [deadline, setDeadline] = useState(() => now() + initialSeconds * 1000);
  const [seconds, setSeconds] = useState(initialSeconds);

  useEffect(() => {
    let timer: ReturnType<typeof setTimeout> | undefined;
    const tick = () => {
      const left = deadline - now();
      const whole = Math.max(0, Math.ceil(left / 1000));
      setSeconds(whole);
      // Wake when the next whole second is crossed.
      if (whole > 0) timer = setTimeout(tick, left - (whole - 1) * 1000);
    };
    const left = deadline - now();
    if (left > 0) timer = setTimeout(tick, left - (Math.ceil(left / 1000) - 1) * 1000);
    return () => {
      clearTimeout(timer);
    };
  }, [deadline, now]);

  const restart = useCallback(
    (next: number) => {
      setDeadline(now() + next * 1000);
      setSeconds(next);
    },
    [now],
  );

  return { seconds, restart };
}
