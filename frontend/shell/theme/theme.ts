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
  /** A primary fill under white text and icons: the primary where white reads on it, else darker. */
  primaryFill: string;
  /** Primary-coloured text and icons on the tint. */
  primaryOnTint: string;
}

export const lightTheme: ThemePalette = {
  mode: 'light',
  background: '#FFFFFF',
  card: '#FFFFFF',
  text: '#0F172A',
  // Deeper than slate 500, so that small secondary text keeps 4.5:1 on the tint and on chips.
  textSecondary: '#556579',
  border: '#E2E8F0',
  primary: '#2563EB',
  primaryDark: '#1D4ED8',
  primaryLight: '#60A5FA',
  tint: '#EFF6FF',
  primaryFill: '#2563EB',
  primaryOnTint: '#1D4ED8',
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
  // White on the dark theme's primary and its primary on the tint are both under 4.5:1.
  primaryFill: '#2563EB',
  primaryOnTint: '#93C5FD',
};

export interface StatusColours {
  success: string;
  warning: string;
  danger: string;
  /** Orange: "again", "slipping", a clock running low. */
  caution: string;
}

// Status colours for text and icons, each at least 4.5:1 on the theme's background, card and
// tint; the usual mid shades (#16A34A, #F59E0B, #DC2626, #EA580C) are too faint for small text.
const STATUS: Record<ThemeMode, StatusColours> = {
  light: { success: '#15803D', warning: '#B45309', danger: '#B91C1C', caution: '#C2410C' },
  dark: { success: '#4ADE80', warning: '#FBBF24', danger: '#F87171', caution: '#FB923C' },
};

export const statusColours = (theme: Pick<ThemePalette, 'mode'>): StatusColours => STATUS[theme.mode];

/** The fill of a button that opens WhatsApp: its dark teal, on which white text reads. */
export const WHATSAPP_FILL = '#075E54';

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
