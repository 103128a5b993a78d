// Whether the system asks for a dark colour scheme, with change events.
import { mediaQueryFlag } from '../mediaQuery';

export interface ColorSchemeSource {
  isDark: () => boolean;
  /** Calls the listener each time the system's scheme changes. */
  subscribe: (listener: () => void) => () => void;
}

const dark = mediaQueryFlag('(prefers-color-scheme: dark)');

/** The page's own media query; a page without one counts as light. */
export const systemColorScheme: ColorSchemeSource = { isDark: dark.matches, subscribe: dark.subscribe };
