import { type CSSProperties, useEffect, useState } from 'react';
import { getProgress } from '../../shell/storage/activityTracker';
import { FONT } from '../../shell/theme/theme';
import { useTheme } from '../../shell/theme/ThemeContext';
import { useLatestRequest } from '../../shell/useLatestRequest';
import { Icon, type IconName } from '../../shell/widgets/Icon';
import { Spinner } from '../../shell/widgets/Spinner';
import {
  activityTiles,
  gameRoundsLine,
  progressFrom,
  recentRows,
  streakText,
  type StudyProgress,
  weekBars,
  weekLabel,
  weekTotal,
} from './performanceRules';

export interface ActivityPanelProps {
  /** The panel loads again each time this changes. */
  refreshKey: number;
  /** The activity summary; sends the queued activity first. */
  load?: () => Promise<unknown>;
}

const { regular: REGULAR, medium: MEDIUM, semiBold: SEMIBOLD, bold: BOLD } = FONT;
const AMBER = '#F59E0B';
const WEEK_BAR_HEIGHT = 96;

const KIND_ICONS: Record<string, IconName> = {
  pdf: 'document-text-outline',
  video: 'play-circle-outline',
  flashcards: 'albums-outline',
  game: 'game-controller-outline',
};

/** Streak, this week's minutes, totals per kind of study and the latest items. */
export function ActivityPanel({ refreshKey, load = getProgress }: ActivityPanelProps) {
  const { theme, isDarkMode } = useTheme();
  const [progress, setProgress] = useState<StudyProgress | null>(null);
  const [settled, setSettled] = useState(false);
  const run = useLatestRequest();

  useEffect(() => {
    void run(
      load,
      (reply) => {
        setProgress(progressFrom(reply));
        setSettled(true);
      },
      (error: unknown) => {
        // What the panel showed stays; the next reload tries again.
        console.warn('[ActivityPanel] Could not load the study activity:', error);
        setSettled(true);
      },
    );
  }, [refreshKey, load, run]);

  if (!settled) {
    return (
      <div style={{ display: 'flex', justifyContent: 'center', padding: 20 }}>
        <Spinner label="Loading your activity" color={theme.primary} size={24} />
      </div>
    );
  }
  if (progress === null) return null;

  const card: CSSProperties = { background: theme.card, border: `1px solid ${theme.border}`, borderRadius: 16, padding: 16 };
  const caption: CSSProperties = { margin: 0, fontFamily: SEMIBOLD, fontSize: 12, letterSpacing: 0.8, color: theme.textSecondary };
  const streak = streakText(progress.streak);
  const bars = weekBars(progress.week.days);
  const games = gameRoundsLine(progress.games.sessions);
  const recent = recentRows(progress.recent);
  const paleAmber = isDarkMode ? 'rgba(245,158,11,0.18)' : '#FEF3C7';

  return (
    <section aria-label="Your study activity" style={{ display: 'flex', flexDirection: 'column', gap: 12 }}>
      <div style={{ ...card, display: 'flex', alignItems: 'center', gap: 14 }}>
        <span style={{ display: 'flex', alignItems: 'center', justifyContent: 'center', width: 48, height: 48, borderRadius: 24, flexShrink: 0, background: streak.lit ? paleAmber : theme.tint }}>
          <Icon name={streak.lit ? 'flame' : 'flame-outline'} size={26} color={streak.lit ? AMBER : theme.textSecondary} />
        </span>
        <div style={{ minWidth: 0 }}>
          <p style={{ margin: 0, fontFamily: BOLD, fontSize: 17, color: theme.text }}>{streak.title}</p>
          <p style={{ margin: '2px 0 0', fontFamily: REGULAR, fontSize: 13, color: theme.textSecondary }}>{streak.detail}</p>
        </div>
      </div>

      <div style={card}>
        <div style={{ display: 'flex', alignItems: 'baseline', justifyContent: 'space-between', gap: 8, flexWrap: 'wrap' }}>
          <p style={caption}>THIS WEEK</p>
          <p style={{ margin: 0, fontFamily: MEDIUM, fontSize: 14, color: theme.text }}>{weekTotal(progress.week)}</p>
        </div>
        <div role="img" aria-label={weekLabel(progress.week.days)} style={{ display: 'flex', gap: 8, marginTop: 12 }}>
          {bars.map((bar, at) => (
            // A day is its place in the week.
            <div key={at} style={{ flex: '1 1 0', display: 'flex', flexDirection: 'column', alignItems: 'center', gap: 6 }}>
              <div style={{ position: 'relative', width: '100%', maxWidth: 28, height: WEEK_BAR_HEIGHT, borderRadius: 6, overflow: 'hidden', background: bar.track ? theme.border : 'transparent' }}>
                {bar.fill > 0 && (
                  <div data-bar style={{ position: 'absolute', left: 0, right: 0, bottom: 0, height: `${String(bar.fill)}%`, borderRadius: 6, background: theme.primary }} />
                )}
              </div>
              <span style={{ fontFamily: bar.today ? BOLD : REGULAR, fontSize: 12, color: bar.today ? theme.primary : theme.textSecondary }}>{bar.letter}</span>
            </div>
          ))}
        </div>
      </div>

      <div style={{ display: 'grid', gridTemplateColumns: 'repeat(auto-fit, minmax(150px, 1fr))', gap: 12 }}>
        {activityTiles(progress).map((tile) => (
          <div key={tile.title} style={{ ...card, padding: 14 }}>
            <p style={caption}>{tile.title}</p>
            <p style={{ margin: '6px 0 0', fontFamily: BOLD, fontSize: 17, color: tile.some ? theme.text : theme.textSecondary }}>{tile.value}</p>
            <p style={{ margin: '2px 0 0', fontFamily: REGULAR, fontSize: 12, color: theme.textSecondary }}>{tile.detail}</p>
          </div>
        ))}
      </div>

      {games !== null && <p style={{ margin: 0, fontFamily: REGULAR, fontSize: 14, color: theme.textSecondary }}>{games}</p>}

      {recent.length > 0 && (
        <div style={card}>
          <p style={caption}>RECENTLY</p>
          <ul style={{ listStyle: 'none', margin: '6px 0 0', padding: 0 }}>
            {recent.map((row, at) => (
              <li key={row.key} style={{ display: 'flex', alignItems: 'center', gap: 12, padding: '8px 0', borderTop: at === 0 ? 'none' : `1px solid ${theme.border}` }}>
                <Icon name={KIND_ICONS[row.kind] ?? 'ellipse-outline'} size={20} color={theme.primary} />
                <span style={{ flex: 1, minWidth: 0, overflow: 'hidden', textOverflow: 'ellipsis', whiteSpace: 'nowrap', fontFamily: MEDIUM, fontSize: 14, color: theme.text }}>{row.title}</span>
                {row.progress !== null && <span style={{ fontFamily: MEDIUM, fontSize: 13, color: theme.textSecondary }}>{row.progress}</span>}
              </li>
            ))}
          </ul>
        </div>
      )}
    </section>
  );
}
