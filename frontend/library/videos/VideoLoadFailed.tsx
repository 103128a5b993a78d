import { FONT } from '../../shell/theme/theme';
import { useTheme } from '../../shell/theme/ThemeContext';
import { Icon } from '../../shell/widgets/Icon';

/** The video screens' error state: a cloud, what went wrong, and a way to try again. */
export function VideoLoadFailed({ onRetry, color }: { onRetry: () => void; color: string }) {
  const { theme } = useTheme();
  return (
    <div role="alert" style={{ display: 'flex', flexDirection: 'column', alignItems: 'center', gap: 14, padding: '56px 24px', textAlign: 'center' }}>
      <Icon name="cloud-offline-outline" size={52} color={theme.textSecondary} />
      <div style={{ fontFamily: FONT.semiBold, fontSize: 17, color: theme.text }}>The videos did not load</div>
      <button type="button" onClick={onRetry} style={{ border: 'none', borderRadius: 12, padding: '11px 22px', background: color, color: '#FFFFFF', fontFamily: FONT.semiBold, fontSize: 15, cursor: 'pointer' }}>
        Try again
      </button>
    </div>
  );
}

/** A centred title and line for a list with nothing in it. */
export function VideoEmpty({ title, line }: { title: string; line?: string }) {
  const { theme } = useTheme();
  return (
    <div style={{ display: 'flex', flexDirection: 'column', alignItems: 'center', gap: 6, padding: '48px 24px', textAlign: 'center' }}>
      <div style={{ fontFamily: FONT.semiBold, fontSize: 17, color: theme.text }}>{title}</div>
      {line && <div style={{ fontFamily: FONT.regular, fontSize: 14, color: theme.textSecondary }}>{line}</div>}
    </div>
  );
}
