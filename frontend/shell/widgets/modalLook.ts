// The look of the modal panels drawn in the page (the dialogs, the camera's capture view): the
// dimmed layer over everything, the card on it and the card's buttons.
import type { CSSProperties } from 'react';
import { FONT, statusColours, type ThemePalette } from '../theme/theme';

/** Above the desktop scroll buttons, the only other layer fixed over the page. */
export const DIALOG_LAYER_Z = 2147483001;

// The fill of a destructive main choice, under white text.
const DANGER = '#DC2626';

/** The layer over the whole window that centres the panel; `dim` is how dark it is (0 to 1). */
export function modalScrim(dim: number): CSSProperties {
  return {
    position: 'fixed',
    inset: 0,
    zIndex: DIALOG_LAYER_Z,
    display: 'flex',
    alignItems: 'center',
    justifyContent: 'center',
    padding: 20,
    boxSizing: 'border-box',
    background: `rgba(2, 6, 23, ${String(dim)})`,
  };
}

/** The card, at most `maxWidth` wide and never taller than the window (it scrolls then). */
export function modalPanel(theme: ThemePalette, maxWidth: number): CSSProperties {
  return {
    width: '100%',
    maxWidth,
    maxHeight: '100%',
    overflowY: 'auto',
    boxSizing: 'border-box',
    borderRadius: 16,
    background: theme.card,
    color: theme.text,
    border: `1px solid ${theme.border}`,
    boxShadow: '0 18px 48px rgba(0, 0, 0, 0.35)',
    fontFamily: FONT.regular,
  };
}

/** A button of the card: the cancel choice, the main one (red when `danger`), or another. */
export function modalButton(role: 'cancel' | 'main' | 'other', danger: boolean, theme: ThemePalette): CSSProperties {
  const base: CSSProperties = {
    minHeight: 44,
    padding: '10px 16px',
    borderRadius: 12,
    fontFamily: FONT.semiBold,
    fontSize: 15,
    cursor: 'pointer',
    border: '1px solid transparent',
    background: 'transparent',
    color: theme.text,
  };
  if (role === 'cancel') return { ...base, borderColor: theme.border, background: theme.background };
  if (role === 'main') {
    const fill = danger ? DANGER : theme.primaryFill;
    return { ...base, borderColor: fill, background: fill, color: '#FFFFFF', fontFamily: FONT.bold };
  }
  return { ...base, color: danger ? statusColours(theme).danger : theme.primary };
}
