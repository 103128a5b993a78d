import { type CSSProperties, useCallback, useRef, useState } from 'react';
import { type ScreenProps, useFocusEffect } from '../../shell/navigation/StackNavigator';
import { useLatestRequest } from '../../shell/useLatestRequest';
import { FONT } from '../../shell/theme/theme';
import { useTheme } from '../../shell/theme/ThemeContext';
import { Chip } from '../../shell/widgets/Chip';
import { PullToRefresh } from '../../shell/widgets/PullToRefresh';
import { ScreenHeader } from '../../shell/widgets/ScreenHeader';
import { Spinner } from '../../shell/widgets/Spinner';
import { initialOf } from '../../shell/words';
import { rowMuted } from '../rowLook';
import { emptyText, entryIsOwn, MEDAL_COLOURS, metaLine, ownBox, pinnedRow, rankedCount, rowKey, subtitleOf } from './leaderboardRules';
import {
  LEADERBOARD_PERIODS,
  LEADERBOARD_SORTS,
  type LeaderboardEntry,
  type LeaderboardPeriod,
  type LeaderboardResult,
  type LeaderboardSort,
  leaderboardService,
} from './leaderboardService';

export interface LeaderboardScreenProps extends ScreenProps<'Leaderboard'> {
  service?: Pick<typeof leaderboardService, 'getLeaderboard'>;
}

function Row({ entry, own, view }: { entry: LeaderboardEntry; own: boolean; view: LeaderboardSort }) {
  const { theme } = useTheme();
  const medal = entry.rank !== null ? MEDAL_COLOURS[entry.rank] : undefined;
  const rankText = entry.rank !== null ? String(entry.rank) : '';
  // A picture that does not load gives way to the initial, as for a student without one.
  const [brokenAvatar, setBrokenAvatar] = useState<string | null>(null);
  const box: CSSProperties = {
    display: 'flex',
    alignItems: 'center',
    gap: 12,
    padding: '10px 12px',
    borderRadius: 12,
    background: own ? theme.tint : theme.card,
    border: `1px solid ${own ? theme.primary : theme.border}`,
  };
  return (
    <li style={box} aria-current={own ? 'true' : undefined}>
      <span
        aria-label={entry.rank !== null ? `Rank ${rankText}` : undefined}
        style={{
          flexShrink: 0,
          width: 30,
          height: 30,
          borderRadius: 15,
          display: 'flex',
          alignItems: 'center',
          justifyContent: 'center',
          background: medal ?? 'transparent',
          color: medal ? '#FFFFFF' : rowMuted(theme, own),
          fontFamily: FONT.bold,
          fontSize: 14,
        }}
      >
        {rankText}
      </span>
      {entry.avatarUrl && entry.avatarUrl !== brokenAvatar ? (
        <img
          src={entry.avatarUrl}
          alt=""
          onError={() => {
            setBrokenAvatar(entry.avatarUrl);
          }}
          style={{ flexShrink: 0, width: 36, height: 36, borderRadius: 18, objectFit: 'cover' }}
        />
      ) : (
        <span
          aria-hidden
          style={{ flexShrink: 0, width: 36, height: 36, borderRadius: 18, display: 'flex', alignItems: 'center', justifyContent: 'center', background: theme.tint, color: theme.primaryOnTint, fontFamily: FONT.semiBold }}
        >
          {initialOf(entry.name)}
        </span>
      )}
      <span style={{ flex: 1, minWidth: 0 }}>
        <span
          title={entry.name}
          style={{ display: 'block', color: theme.text, fontFamily: FONT.semiBold, fontSize: 15, whiteSpace: 'pre', overflow: 'hidden', textOverflow: 'ellipsis' }}
        >
          {own ? `${entry.name}  (You)` : entry.name}
        </span>
        <span style={{ display: 'block', color: rowMuted(theme, own), fontFamily: FONT.regular, fontSize: 13 }}>{metaLine(entry, view)}</span>
      </span>
      <span style={{ flexShrink: 0, textAlign: 'right' }}>
        <span style={{ display: 'block', color: theme.text, fontFamily: FONT.bold, fontSize: 16 }}>
          {view === 'points' ? String(entry.points) : `${String(entry.averageScore)}%`}
        </span>
        <span style={{ display: 'block', color: rowMuted(theme, own), fontFamily: FONT.regular, fontSize: 12 }}>{view === 'points' ? 'points' : 'avg'}</span>
      </span>
    </li>
  );
}

export function LeaderboardScreen({ navigation, service = leaderboardService }: LeaderboardScreenProps) {
  const { theme } = useTheme();
  const run = useLatestRequest();
  const [period, setPeriod] = useState<LeaderboardPeriod>('week');
  const [sort, setSort] = useState<LeaderboardSort>('points');
  const [board, setBoard] = useState<LeaderboardResult | null>(null);
  const [loading, setLoading] = useState(true);
  const [refreshing, setRefreshing] = useState(false);
  // Only the newest request's end clears the spinners: an overtaken one must not.
  const newest = useRef(0);

  const load = useCallback(
    (shownPeriod: LeaderboardPeriod, shownSort: LeaderboardSort, pulled = false) => {
      const ticket = ++newest.current;
      if (pulled) setRefreshing(true);
      else setLoading(true);
      void run(() => service.getLeaderboard(shownPeriod, { sort: shownSort }), setBoard).finally(() => {
        if (ticket !== newest.current) return;
        setLoading(false);
        setRefreshing(false);
      });
    },
    [run, service],
  );

  useFocusEffect(() => {
    load(period, sort);
  });

  const choosePeriod = (next: LeaderboardPeriod) => {
    setPeriod(next);
    load(next, sort);
  };
  const chooseSort = (next: LeaderboardSort) => {
    setSort(next);
    load(period, next);
  };

  const view = board?.sort ?? sort;
  const emptyButton: CSSProperties = { padding: '10px 18px', borderRadius: 10, border: 'none', fontFamily: FONT.semiBold, fontSize: 15, cursor: 'pointer' };
  const empty = board ? emptyText(board, period) : null;
  const box = board && !empty ? ownBox(board, period) : null;
  const pinned = board ? pinnedRow(board) : null;

  return (
    <div style={{ display: 'flex', flexDirection: 'column', flex: 1, minHeight: 0, background: theme.background }}>
      <ScreenHeader title="Leaderboard" subtitle={subtitleOf(view)} showBack onBack={() => {
          navigation.goBack();
        }} />
      <div role="tablist" aria-label="Period" style={{ display: 'flex', gap: 8, padding: '8px 16px' }}>
        {LEADERBOARD_PERIODS.map((item) => (
          <button
            key={item.key}
            type="button"
            role="tab"
            aria-selected={period === item.key}
            onClick={() => {
              choosePeriod(item.key);
            }}
            style={{
              flex: 1,
              padding: '8px 0',
              border: 'none',
              borderBottom: `2px solid ${period === item.key ? theme.primary : 'transparent'}`,
              background: 'transparent',
              color: period === item.key ? theme.primary : theme.textSecondary,
              fontFamily: FONT.semiBold,
              fontSize: 14,
              cursor: 'pointer',
            }}
          >
            {item.label}
          </button>
        ))}
      </div>
      <div style={{ display: 'flex', gap: 8, padding: '0 16px 8px' }}>
        {LEADERBOARD_SORTS.map((item) => (
          <Chip key={item.key} label={item.label} on={sort === item.key} onPress={() => {
              chooseSort(item.key);
            }} />
        ))}
      </div>
      {loading && !refreshing ? (
        <div style={{ flex: 1, display: 'flex', alignItems: 'center', justifyContent: 'center' }}>
          <Spinner label="Loading the leaderboard" color={theme.primary} size={28} />
        </div>
      ) : (
        <PullToRefresh refreshing={refreshing} onRefresh={() => {
            load(period, sort, true);
          }} style={{ flex: 1, overflowY: 'auto' }}>
          <div style={{ padding: '8px 16px 24px', display: 'flex', flexDirection: 'column', gap: 12 }}>
            {box && board ? (
              <section aria-label="Your standing" style={{ padding: 16, borderRadius: 14, background: theme.tint }}>
                <h2 style={{ margin: 0, color: theme.text, fontFamily: FONT.bold, fontSize: 17 }}>{box.title}</h2>
                <p style={{ margin: '6px 0 0', color: theme.textSecondary, fontFamily: FONT.regular, fontSize: 14 }}>{box.text}</p>
                {box.rules ? <p style={{ margin: '6px 0 0', color: theme.textSecondary, fontFamily: FONT.regular, fontSize: 13 }}>{box.rules}</p> : null}
              </section>
            ) : null}
            {empty ? (
              <div style={{ padding: 24, textAlign: 'center' }}>
                <h2 style={{ margin: 0, color: theme.text, fontFamily: FONT.bold, fontSize: 18 }}>{empty.title}</h2>
                <p style={{ margin: '8px 0 16px', color: theme.textSecondary, fontFamily: FONT.regular, fontSize: 14 }}>{empty.text}</p>
                <div style={{ display: 'flex', flexWrap: 'wrap', justifyContent: 'center', gap: 10 }}>
                  {empty.failed ? (
                    <button
                      type="button"
                      onClick={() => {
                        load(period, sort, true);
                      }}
                      style={{ ...emptyButton, background: theme.primaryFill, color: '#FFFFFF' }}
                    >
                      Try again
                    </button>
                  ) : null}
                  <button
                    type="button"
                    onClick={() => {
                      navigation.navigate('ExamCategory');
                    }}
                    style={empty.failed ? { ...emptyButton, border: `1px solid ${theme.border}`, background: theme.card, color: theme.text } : { ...emptyButton, background: theme.primaryFill, color: '#FFFFFF' }}
                  >
                    Take a practice quiz
                  </button>
                </div>
              </div>
            ) : null}
            {board && !empty ? (
              <ol aria-label={`${String(rankedCount(board))} ranked`} style={{ listStyle: 'none', margin: 0, padding: 0, display: 'flex', flexDirection: 'column', gap: 8 }}>
                {board.entries.map((entry, position) => (
                  <Row key={rowKey(entry, position)} entry={entry} own={entryIsOwn(board, entry)} view={view} />
                ))}
              </ol>
            ) : null}
          </div>
        </PullToRefresh>
      )}
      {/* A bar under the list, not its last row: the student's place stays in sight however far the list scrolls. */}
      {pinned && !empty && !(loading && !refreshing) ? (
        <section aria-label="Your position" style={{ flexShrink: 0, display: 'flex', flexDirection: 'column', gap: 6, padding: '10px 16px 14px', borderTop: `1px solid ${theme.border}`, background: theme.background }}>
          <span style={{ color: theme.textSecondary, fontFamily: FONT.semiBold, fontSize: 13 }}>Your position</span>
          <ul style={{ listStyle: 'none', margin: 0, padding: 0 }}>
            <Row entry={pinned} own view={view} />
          </ul>
        </section>
      ) : null}
    </div>
  );
}
