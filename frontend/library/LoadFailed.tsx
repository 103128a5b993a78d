import { FONT } from '../shell/theme/theme';
import { useTheme } from '../shell/theme/ThemeContext';
import { Icon } from '../shell/widgets/Icon';

export interface LoadFailedProps {
  /** What could not be loaded, as the failure's toast says it. */
  title: string;
  onRetry: () => void;
}

/**
 * What a list shows in its place when its load failed: the toast goes after a few seconds, and an
 * empty list would read as "there is nothing here".
 */
export function LoadFailed({ title, onRetry }: LoadFailedProps) {
  const { theme } = useTheme();
  return (
    <div role="alert" style={{ display: 'flex', flexDirection: 'column', alignItems: 'center', textAlign: 'center', gap: 10, padding: '48px 8px' }}>
      <Icon name="cloud-offline-outline" size={52} color={theme.textSecondary} />
      <h2 style={{ margin: 0, fontFamily: FONT.bold, fontSize: 18, color: theme.text }}>{title}</h2>
      <p style={{ margin: 0, maxWidth: 420, fontFamily: FONT.regular, fontSize: 15, lineHeight: 1.45, color: theme.textSecondary }}>
        Check your internet connection, then try again.
      </p>
      <button
        type="button"
        onClick={onRetry}
        style={{ marginTop: 6, padding: '12px 22px', border: 'none', borderRadius: 12, background: theme.primaryFill, color: '#FFFFFF', fontFamily: FONT.semiBold, fontSize: 15, cursor: 'pointer' }}
      >
        Try again
      </button>
    </div>
  );
}
