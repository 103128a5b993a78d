// The palette the window shows, for layers drawn outside the theme provider (the toasts, the
// dialogs): they sit beside the provider so they work whatever the screens do, and still follow
// the student's choice. Until a provider has shown a mode, the system's scheme decides.
import { useSyncExternalStore } from 'react';
import { type ColorSchemeSource, systemColorScheme } from './systemColorScheme';
import { darkTheme, lightTheme, type ThemeMode, type ThemePalette } from './theme';

let shown: ThemeMode | null = null;
const listeners = new Set<() => void>();

/** Called by the theme provider each time the mode it shows changes; null when it goes. */
export function setShownTheme(mode: ThemeMode | null): void {
  if (mode === shown) return;
  shown = mode;
  for (const listener of [...listeners]) listener();
}

export function shownPalette(scheme: ColorSchemeSource = systemColorScheme): ThemePalette {
  const dark = shown === null ? scheme.isDark() : shown === 'dark';
  return dark ? darkTheme : lightTheme;
}

function subscribe(listener: () => void, scheme: ColorSchemeSource): () => void {
  listeners.add(listener);
  const stopScheme = scheme.subscribe(listener);
  return () => {
    listeners.delete(listener);
    stopScheme();
  };
}

export function useShownPalette(scheme: ColorSchemeSource = systemColorScheme): ThemePalette {
  return useSyncExternalStore(
    (listener) => subscribe(listener, scheme),
    () => shownPalette(scheme),
    () => shownPalette(scheme),
  );
}
