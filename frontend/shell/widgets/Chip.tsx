import type { CSSProperties } from 'react';
import { FONT } from '../theme/theme';
import { useTheme } from '../theme/ThemeContext';

export interface ChipProps {
  label: string;
  on: boolean;
  onPress: () => void;
  /** "pressed" for a toggle (aria-pressed); "radio" inside a radio group (aria-checked). */
  kind?: 'pressed' | 'radio';
  /** The filled colour of a chosen chip, under white text; the theme's primary fill by default. */
  onColor?: string;
  style?: CSSProperties;
}

/** A rounded choice button, filled while chosen. */
export function Chip({ label, on, onPress, kind = 'pressed', onColor, style }: ChipProps) {
  const { theme } = useTheme();
  const filled = onColor ?? theme.primaryFill;
  const look: CSSProperties = {
    padding: '8px 14px',
    borderRadius: 999,
    border: `1px solid ${on ? filled : theme.border}`,
    background: on ? filled : theme.card,
    color: on ? '#FFFFFF' : theme.text,
    fontFamily: FONT.medium,
    fontSize: 14,
    whiteSpace: 'nowrap',
    cursor: 'pointer',
    ...style,
  };
  const state = kind === 'radio' ? { role: 'radio', 'aria-checked': on } : { 'aria-pressed': on };
  return (
    <button type="button" {...state} onClick={onPress} style={look}>
      {label}
    </button>
  );
}
