// A system setting read through a media query, with change events. A page without media
// queries reads every setting as off.

export interface MediaQueryFlag {
  matches: () => boolean;
  subscribe: (listener: () => void) => () => void;
}

export function mediaQueryFlag(query: string): MediaQueryFlag {
  const list = (): MediaQueryList | null =>
    typeof window !== 'undefined' && typeof window.matchMedia === 'function' ? window.matchMedia(query) : null;
  return {
    matches: () => list()?.matches ?? false,
    subscribe(listener) {
      const current = list();
      if (!current) return () => undefined;
      current.addEventListener('change', listener);
      return () => {
        current.removeEventListener('change', listener);
      };
    },
  };
}
