import type { CSSProperties } from 'react';
import type { ThemePalette } from '../theme/theme';

/** A full-page message: centred column with an icon disc on top (error fallback, guest gate). */
export function messagePageStyle(theme: ThemePalette): { page: CSSProperties; disc: CSSProperties } {
  return {
    page: {
      flex: 1,
      display: 'flex',
      flexDirection: 'column',
      alignItems: 'center',
      justifyContent: 'center',
      gap: 14,
      padding: 24,
      background: theme.background,
      color: theme.text,
      fontFamily: 'DMSans-Regular, system-ui, sans-serif',
      textAlign: 'center',
    },
    disc: {
      display: 'flex',
      alignItems: 'center',
      justifyContent: 'center',
      width: 84,
      height: 84,
      borderRadius: 42,
      background: theme.tint,
    },
  };
}
