import { type RefObject, useEffect, useRef } from 'react';

/**
 * Whether the component is still on screen, for work that finishes after an await and must not
 * set state or navigate from a screen the student has left.
 */
export function useMounted(): RefObject<boolean> {
  const mounted = useRef(true);
  useEffect(() => {
    // Set again on mount: a development remount runs the cleanup once before this.
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);
  return mounted;
}
