import { useCallback, useEffect, useState } from 'react';
import { useLatestRequest } from '../../shell/useLatestRequest';

export type ShownLoad<T> =
  | { state: 'loading' }
  | { state: 'error' }
  | { state: 'ready'; value: T };

export interface ShownLoadControls<T> {
  shown: ShownLoad<T>;
  /** True while a pull-down reload runs over a shown value. */
  refreshing: boolean;
  /** Back to the loading state and load again ("Try again"). */
  retry: () => void;
  /** Load again behind the shown value; a failure keeps it. */
  refresh: () => Promise<void>;
}

/**
 * A value loaded on mount and again on demand. A failure shows the error state only while
 * nothing was shown yet; a reply overtaken by a newer load is dropped.
 */
export function useShownLoad<T>(load: () => Promise<T>, onFailure?: (error: unknown) => void): ShownLoadControls<T> {
  const [shown, setShown] = useState<ShownLoad<T>>({ state: 'loading' });
  const [refreshing, setRefreshing] = useState(false);
  const run = useLatestRequest();

  const fetch = useCallback(
    () =>
      run(
        load,
        (value) => {
          setShown({ state: 'ready', value });
        },
        (error: unknown) => {
          onFailure?.(error);
          setShown((current) => (current.state === 'ready' ? current : { state: 'error' }));
        },
      ),
    [run, load, onFailure],
  );

  useEffect(() => {
    void fetch();
  }, [fetch]);

  const retry = useCallback(() => {
    setShown({ state: 'loading' });
    void fetch();
  }, [fetch]);

  const refresh = useCallback(async () => {
    setRefreshing(true);
    await fetch();
    setRefreshing(false);
  }, [fetch]);

  return { shown, refreshing, retry, refresh };
}
