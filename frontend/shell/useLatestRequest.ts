import { useCallback, useEffect, useRef } from 'react';

export type RunLatest = <T>(start: () => Promise<T>, adopt: (value: T) => void, fail?: (error: unknown) => void) => Promise<void>;

/**
 * One channel of requests whose replies may come late: a reply is adopted only while the
 * component is mounted and no newer request of the same channel has started since, so a card
 * that is gone, or an answer overtaken by a newer one, never changes what is shown. The promise
 * settles when the request does, whether its reply was adopted or dropped (for spinners).
 */
export function useLatestRequest(): RunLatest {
  const latest = useRef(0);
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  return useCallback<RunLatest>(async (start, adopt, fail) => {
    const ticket = ++latest.current;
    const current = () => mounted.current && ticket === latest.current;
    let value;
    try {
      value = await start();
    } catch (error) {
      if (current()) fail?.(error);
      return;
    }
    if (current()) adopt(value);
  }, []);
}
