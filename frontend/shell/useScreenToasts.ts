import { useCallback, useEffect, useRef } from 'react';
import { dismissToast, showToast, type ToastId, type ToastMessage } from './toast';

/**
 * A screen's toasts: shown as usual, and taken down when the screen stops being the one shown
 * (covered by another screen, or closed), so none is left standing over a screen it does not
 * describe. A toast marked `outlivesScreen` is left to run its time. Answers the toast's id, for
 * a screen to take it down sooner.
 */
export function useScreenToasts(shown: boolean, show: (message: ToastMessage) => unknown = showToast): (message: ToastMessage) => ToastId | undefined {
  const open = useRef(new Set<ToastId>());
  const showRef = useRef(show);
  useEffect(() => {
    showRef.current = show;
  });
  const takeDown = useCallback(() => {
    for (const id of open.current) dismissToast(id);
    open.current.clear();
  }, []);

  useEffect(() => {
    if (!shown) takeDown();
  }, [shown, takeDown]);
  useEffect(() => takeDown, [takeDown]);

  return useCallback((message: ToastMessage) => {
    const id = showRef.current(message);
    if (typeof id !== 'string' && typeof id !== 'number') return undefined;
    if (message.outlivesScreen !== true) open.current.add(id);
    return id;
  }, []);
}
