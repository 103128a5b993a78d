// The look shared by the welcome, login and sign-up screens.
import type { CSSProperties } from 'react';
import type { ThemePalette } from '../shell/theme/theme';

export function authLayout(theme: ThemePalette) {
  const page: CSSProperties = {
    flex: 1,
    minHeight: 0,
    overflowY: 'auto',
    background: theme.background,
    color: theme.text,
    fontFamily: 'DMSans-Regular, system-ui, sans-serif',
  };
  const column: CSSProperties = { width: '100%', maxWidth: 440, margin: '0 auto', padding: '40px 24px 32px', boxSizing: 'border-box', display: 'flex', flexDirection: 'column', gap: 14 };
  const title: CSSProperties = { margin: 0, fontFamily: 'DMSans-Bold, system-ui, sans-serif', fontSize: 28, color: theme.text };
  const subtitle: CSSProperties = { margin: 0, color: theme.textSecondary, fontSize: 16, lineHeight: 1.45 };
  const primaryButton = (busy: boolean): CSSProperties => ({
    display: 'flex',
    alignItems: 'center',
    justifyContent: 'center',
    width: '100%',
    minHeight: 52,
    marginTop: 4,
    border: 'none',
    borderRadius: 14,
    background: theme.primaryFill,
    color: '#FFFFFF',
    fontFamily: 'DMSans-SemiBold, system-ui, sans-serif',
    fontSize: 16,
    cursor: busy ? 'default' : 'pointer',
    opacity: busy ? 0.8 : 1,
  });
  const link: CSSProperties = { border: 'none', background: 'none', padding: 0, color: theme.primary, font: 'inherit', fontFamily: 'DMSans-SemiBold, system-ui, sans-serif', cursor: 'pointer' };
  const footer: CSSProperties = { margin: 0, textAlign: 'center', color: theme.textSecondary, fontSize: 15 };
  return { page, column, title, subtitle, primaryButton, link, footer };
}
