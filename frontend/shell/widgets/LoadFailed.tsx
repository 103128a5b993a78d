import { FONT } from '../theme/theme';
import { useTheme } from '../theme/ThemeContext';
import { Icon } from './Icon';

export interface LoadFailedProps {
  /** What could not be loaded, as the failure's toast says it. */
  title: string;
  onRetry: () => void;
  /** The title's heading level: 3 where the list sits under a heading of its own. */
  level?: 2 | 3;
}

/**
 * What a list shows in its place when its load failed: the toast goes after a few seconds, and an
 * empty list would read as "there is nothing here".
 */
export function LoadFailed({ title, onRetry, level = 2 }: LoadFailedProps) {
  const { theme } = useTheme();
  const Heading = level === 3 ? 'h3' : 'h2';
  return (
    <div role="alert" style={{ display: 'flex', flexDirection: 'column', alignItems: 'center', textAlign: 'center', gap: 10, padding: '48px 8px' }}>
      <Icon name="cloud-offline-outline" size={52} color={theme.textSecondary} />
      <Heading style={{ margin: 0, fontFamily: FONT.bold, fontSize: 18, color: theme.text }}>{title}</Heading>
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
