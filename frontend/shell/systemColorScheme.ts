// Whether the system asks for a dark colour scheme, with change events.

export interface ColorSchemeSource {
  isDark: () => boolean;
  /** Calls the listener each time the system's scheme changes. */
  subscribe: (listener: () => void) => () => void;
}

const DARK_QUERY = '(prefers-color-scheme: dark)';

function darkQuery(): MediaQueryList | null {
  return typeof window !== 'undefined' && typeof window.matchMedia === 'function' ? window.matchMedia(DARK_QUERY) : null;
}

/** The page's own media query; a page without one counts as light. */
export const systemColorScheme: ColorSchemeSource = {
  isDark: () => darkQuery()?.matches ?? false,
  subscribe(listener) {
    const query = darkQuery();
    if (!query) return () => undefined;
    query.addEventListener('change', listener);
    return () => {
      query.removeEventListener('change', listener);
    };
  },
};
