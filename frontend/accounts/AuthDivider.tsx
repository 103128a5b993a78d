import { useTheme } from '../shell/theme/ThemeContext';

export interface AuthDividerProps {
  label?: string;
}

/** The "or" line between the Google button and the password form. */
export function AuthDivider({ label = 'or' }: AuthDividerProps) {
  const { theme } = useTheme();
  const line = { flex: 1, height: 1, background: theme.border };
  return (
    <div role="separator" aria-label={label} style={{ display: 'flex', alignItems: 'center', gap: 12, margin: '16px 0' }}>
      <span style={line} />
      <span aria-hidden="true" style={{ color: theme.textSecondary, fontSize: 13 }}>
        {label}
      </span>
      <span style={line} />
    </div>
  );
}
