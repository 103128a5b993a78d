import { useEffect, useState } from 'react';
import { type LeaderboardResult, leaderboardService } from '../../competition/leaderboard/leaderboardService';
import type { NavigationActions } from '../../shell/navigation/StackNavigator';
import { useTheme } from '../../shell/theme/ThemeContext';
import { useLatestRequest } from '../../shell/useLatestRequest';
import { Icon } from '../../shell/widgets/Icon';
import { AMBER, cardBox, clampLines, FONT } from './cardLook';
import { leaderboardCardText } from './homeCardRules';

export interface LeaderboardCardProps {
  navigation: Pick<NavigationActions, 'navigate'>;
  /** Each change reloads the card. */
  refreshKey?: number;
  service?: Pick<typeof leaderboardService, 'getLeaderboard'>;
}

/** The student's standing this week in one line; the whole card opens the leaderboard. */
export function LeaderboardCard({ navigation, refreshKey, service = leaderboardService }: LeaderboardCardProps) {
  const { theme } = useTheme();
  const run = useLatestRequest();
  const [board, setBoard] = useState<LeaderboardResult | null>(null);

  useEffect(() => {
    void run(
      () => service.getLeaderboard('week', { limit: 1, sort: 'points' }),
      // A reload that fails (offline, say) keeps the standing shown before.
      (next) => {
        setBoard((shown) => (next.available || next.reason !== 'error' || !shown?.available ? next : shown));
      },
    );
  }, [run, service, refreshKey]);

  const text = leaderboardCardText(board);
  return (
    <button
      type="button"
      aria-label={`Leaderboard. ${text}`}
      onClick={() => {
        navigation.navigate('Leaderboard');
      }}
      style={{ ...cardBox(theme), display: 'flex', alignItems: 'center', gap: 12, textAlign: 'left', cursor: 'pointer' }}
    >
      <span style={{ display: 'flex', alignItems: 'center', justifyContent: 'center', width: 40, height: 40, flexShrink: 0, borderRadius: 12, background: theme.tint }}>
        <Icon name="trophy" size={20} color={AMBER} />
      </span>
      <span style={{ flex: 1, minWidth: 0 }}>
        <span style={{ display: 'block', fontFamily: FONT.bold, fontSize: 15 }}>Leaderboard</span>
        <span style={{ ...clampLines(2), color: theme.textSecondary, fontSize: 13, marginTop: 3, lineHeight: 1.35 }}>{text}</span>
      </span>
      <Icon name="chevron-forward" size={18} color={theme.textSecondary} />
    </button>
  );
}
