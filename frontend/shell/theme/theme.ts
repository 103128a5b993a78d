// The two colour palettes and the rule that picks one.

export type ThemeMode = 'light' | 'dark';

export interface ThemePalette {
  mode: ThemeMode;
  background: string;
  card: string;
  text: string;
  textSecondary: string;
  border: string;
  primary: string;
  primaryDark: string;
  primaryLight: string;
  tint: string;
}

export const lightTheme: ThemePalette = {
  mode: 'light',
  background: '#FFFFFF',
  card: '#FFFFFF',
  text: '#0F172A',
  textSecondary: '#64748B',
  border: '#E2E8F0',
  primary: '#2563EB',
  primaryDark: '#1D4ED8',
  primaryLight: '#60A5FA',
  tint: '#EFF6FF',
};

export const darkTheme: ThemePalette = {
  mode: 'dark',
  background: '#0B1220',
  card: '#131C2E',
  text: '#F8FAFC',
  textSecondary: '#94A3B8',
  border: '#1E293B',
  primary: '#3B82F6',
  primaryDark: '#2563EB',
  primaryLight: '#93C5FD',
  tint: '#172554',
};

/** The storage key of the user's choice; absent while the system's scheme is followed. */
export const THEME_KEY = 'theme';

/** The stored choice, or null for anything that is not exactly "dark" or "light". */
export function storedThemeChoice(value: string | null | undefined): ThemeMode | null {
  return value === 'dark' || value === 'light' ? value : null;
}

/** The user's choice wins; without one the system's scheme decides. */
export function isDarkModeFor(choice: ThemeMode | null, systemIsDark: boolean): boolean {
  return choice === null ? systemIsDark : choice === 'dark';
}

/** The four DM Sans faces as font stacks, falling back to the system's sans-serif. */
export const FONT = {
  regular: 'DMSans-Regular, system-ui, sans-serif',
  medium: 'DMSans-Medium, system-ui, sans-serif',
  semiBold: 'DMSans-SemiBold, system-ui, sans-serif',
  bold: 'DMSans-Bold, system-ui, sans-serif',
} as const;
