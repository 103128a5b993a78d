import { createContext, type ReactNode, useCallback, useContext, useEffect, useMemo, useRef, useState, useSyncExternalStore } from 'react';
import { type KeyValueStore, storage } from '../storage/storage';
import { setShownTheme } from './shownTheme';
import { type ColorSchemeSource, systemColorScheme } from './systemColorScheme';
import { darkTheme, isDarkModeFor, lightTheme, storedThemeChoice, THEME_KEY, type ThemeMode, type ThemePalette } from './theme';

export interface ThemeContextValue {
  theme: ThemePalette;
  isDarkMode: boolean;
  /** Chooses the opposite of the mode now shown, and remembers the choice. */
  toggleTheme: () => void;
  /** Forgets the choice, so the system's scheme decides again. */
  useSystemTheme: () => void;
  followsSystem: boolean;
}

const OUTSIDE_PROVIDER: ThemeContextValue = {
  theme: lightTheme,
  isDarkMode: false,
  toggleTheme: () => undefined,
  useSystemTheme: () => undefined,
  followsSystem: true,
};

const ThemeContext = createContext<ThemeContextValue>(OUTSIDE_PROVIDER);

export interface ThemeProviderProps {
  children: ReactNode;
  store?: Pick<KeyValueStore, 'getItem' | 'setItem' | 'removeItem'>;
  colorScheme?: ColorSchemeSource;
}

export function ThemeProvider({ children, store = storage, colorScheme = systemColorScheme }: ThemeProviderProps) {
  const systemIsDark = useSyncExternalStore(colorScheme.subscribe, colorScheme.isDark, colorScheme.isDark);
  const [choice, setChoice] = useState<ThemeMode | null>(null);
  // Set once the user chooses, so a slow first read cannot undo that choice.
  const chosen = useRef(false);

  useEffect(() => {
    let active = true;
    store.getItem(THEME_KEY).then(
      (value) => {
        if (active && !chosen.current) setChoice(storedThemeChoice(value));
      },
      (error: unknown) => {
        console.warn('[ThemeProvider] Could not read the theme choice:', error);
      },
    );
    return () => {
      active = false;
    };
  }, [store]);

  const isDarkMode = isDarkModeFor(choice, systemIsDark);

  // The whole window follows the theme, also beside a screen drawn as a centred card.
  useEffect(() => {
    if (typeof document === 'undefined') return;
    const palette = isDarkMode ? darkTheme : lightTheme;
    for (const element of [document.documentElement, document.body]) {
      element.style.background = palette.background;
      element.style.colorScheme = isDarkMode ? 'dark' : 'light';
    }
    setShownTheme(isDarkMode ? 'dark' : 'light');
  }, [isDarkMode]);

  useEffect(
    () => () => {
      setShownTheme(null);
    },
    [],
  );

  const toggleTheme = useCallback(() => {
    const next: ThemeMode = isDarkMode ? 'light' : 'dark';
    chosen.current = true;
    setChoice(next);
    store.setItem(THEME_KEY, next).catch((error: unknown) => {
      console.warn('[ThemeProvider] Could not store the theme choice:', error);
    });
  }, [isDarkMode, store]);

  const followSystem = useCallback(() => {
    chosen.current = true;
    setChoice(null);
    store.removeItem(THEME_KEY).catch((error: unknown) => {
      console.warn('[ThemeProvider] Could not forget the theme choice:', error);
    });
  }, [store]);

  const value = useMemo<ThemeContextValue>(
    () => ({
      theme: isDarkMode ? darkTheme : lightTheme,
      isDarkMode,
      toggleTheme,
      useSystemTheme: followSystem,
      followsSystem: choice === null,
    }),
    [choice, followSystem, isDarkMode, toggleTheme],
  );

  return <ThemeContext.Provider value={value}>{children}</ThemeContext.Provider>;
}

/** The current palette and the theme controls; the light palette outside a provider. */
export function useTheme(): ThemeContextValue {
  return useContext(ThemeContext);
}
