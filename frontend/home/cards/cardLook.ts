// The look the Home cards share: a fluid card in the theme's colours, so each fills whichever
// column Home puts it in.
import type { CSSProperties } from 'react';
import { FONT, type ThemePalette } from '../../shell/theme/theme';
import { clampLines as clampTextLines } from '../../shell/theme/clampLines';

export { FONT };

export const AMBER = '#F59E0B';

export const cardBox = (theme: ThemePalette): CSSProperties => ({
  width: '100%',
  boxSizing: 'border-box',
  background: theme.card,
  border: `1px solid ${theme.border}`,
  borderRadius: 16,
  padding: 16,
  color: theme.text,
  fontFamily: FONT.regular,
});

export const eyebrow = (theme: ThemePalette): CSSProperties => ({
  margin: 0,
  fontFamily: FONT.bold,
  fontSize: 12,
  letterSpacing: 0.8,
  color: theme.textSecondary,
});

/** Cuts a text to a number of lines with an ellipsis; a long word may break anywhere. */
export const clampLines = (lines: number): CSSProperties => ({ ...clampTextLines(lines), overflowWrap: 'anywhere' });

export const closeButton = (theme: ThemePalette): CSSProperties => ({
  display: 'inline-flex',
  alignItems: 'center',
  justifyContent: 'center',
  width: 32,
  height: 32,
  flexShrink: 0,
  padding: 0,
  border: 'none',
  borderRadius: 16,
  background: 'transparent',
  color: theme.textSecondary,
  cursor: 'pointer',
});
