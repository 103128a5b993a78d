import { useEffect, useMemo, useRef } from 'react';

export interface Timers {
  /** Runs `run` after `ms`, unless cleared first or the component is gone. */
  later(run: () => void, ms: number): ReturnType<typeof setTimeout>;
  clear(handle: ReturnType<typeof setTimeout> | null): void;
  clearAll(): void;
}

/** A component's own timers, all cleared together and on unmount. */
export function useTimers(): Timers {
  const handles = useRef(new Set<ReturnType<typeof setTimeout>>());
  const timers = useMemo<Timers>(
    () => ({
      later(run, ms) {
        const handle = setTimeout(() => {
          handles.current.delete(handle);
          run();
        }, ms);
        handles.current.add(handle);
        return handle;
      },
      clear(handle) {
        if (handle === null) return;
        clearTimeout(handle);
        handles.current.delete(handle);
      },
      clearAll() {
        for (const handle of handles.current) clearTimeout(handle);
        handles.current.clear();
      },
    }),
    [],
  );
  useEffect(() => () => {
    timers.clearAll();
  }, [timers]);
  return timers;
}
