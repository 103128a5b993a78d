import { useTheme } from '../../shell/theme/ThemeContext';
import { Icon } from '../../shell/widgets/Icon';
import { AMBER, cardBox, eyebrow, FONT } from './cardLook';
import { challengeCard, type CurrentChallenge } from './homeCardRules';

export interface WeeklyChallengeCardProps {
  data: CurrentChallenge | null | undefined;
  onOpen: () => void;
  now?: () => number;
}

/** The weekly challenge in one line; the whole card opens it. */
export function WeeklyChallengeCard({ data, onOpen, now = Date.now }: WeeklyChallengeCardProps) {
  const { theme } = useTheme();
  const view = challengeCard(data, now());
  if (!view) return null;

  return (
    <button
      type="button"
      aria-label={view.label}
      onClick={onOpen}
      style={{ ...cardBox(theme), display: 'flex', alignItems: 'center', gap: 12, textAlign: 'left', cursor: 'pointer' }}
    >
      <span style={{ display: 'flex', alignItems: 'center', justifyContent: 'center', width: 44, height: 44, flexShrink: 0, borderRadius: 12, background: theme.tint }}>
        <Icon name="trophy" size={22} color={AMBER} />
      </span>
      <span style={{ flex: 1, minWidth: 0, display: 'flex', flexDirection: 'column', gap: 2 }}>
        <span style={eyebrow(theme)}>{view.eyebrow}</span>
        <span style={{ fontFamily: FONT.bold, fontSize: 16, overflowWrap: 'anywhere' }}>{view.title}</span>
        <span style={{ color: theme.textSecondary, fontSize: 13 }}>{view.facts}</span>
        <span style={{ color: theme.primary, fontFamily: FONT.semiBold, fontSize: 14 }}>{view.action}</span>
      </span>
      <Icon name="chevron-forward" size={18} color={theme.textSecondary} />
    </button>
  );
}
