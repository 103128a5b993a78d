import { useTheme } from '../shell/theme/ThemeContext';
import { statusColours } from '../shell/theme/theme';
import { Icon } from '../shell/widgets/Icon';
import { HAND_IN_KEPT_TEXT } from './quizRules';

export interface HandInNoticeProps {
  retrying: boolean;
  onRetry: () => void;
}

/** The lasting notice under a paper whose answers wait on this computer for the network. */
export function HandInNotice({ retrying, onRetry }: HandInNoticeProps) {
  const { theme } = useTheme();
  const warning = statusColours(theme).warning;
  return (
    <section
      role="status"
      aria-label="Not handed in yet"
      style={{ display: 'flex', alignItems: 'center', gap: 12, flexShrink: 0, padding: '12px 24px', background: theme.card, borderTop: `2px solid ${warning}`, color: theme.text }}
    >
      <Icon name="cloud-offline-outline" size={22} color={warning} />
      <p style={{ flex: 1, margin: 0, fontFamily: 'DMSans-Medium, system-ui, sans-serif', fontSize: 15, lineHeight: 1.4 }}>{HAND_IN_KEPT_TEXT}</p>
      <button
        type="button"
        onClick={onRetry}
        disabled={retrying}
        aria-busy={retrying}
        style={{ flexShrink: 0, padding: '9px 16px', border: 'none', borderRadius: 10, background: theme.primaryFill, color: '#FFFFFF', fontFamily: 'DMSans-SemiBold, system-ui, sans-serif', fontSize: 14, opacity: retrying ? 0.6 : 1, cursor: retrying ? 'default' : 'pointer' }}
      >
        Try again
      </button>
    </section>
  );
}
