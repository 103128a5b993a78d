import { type CSSProperties, useCallback, useRef, useState } from 'react';
import { Mascot } from '../../shell/mascot/Mascot';
import { type ScreenProps, useFocusEffect, useIsFocused } from '../../shell/navigation/StackNavigator';
import { serverNow } from '../../shell/serverClock';
import { getErrorMessage } from '../../shell/session/errorMessage';
import { resumeStore } from '../../shell/storage/resumeStore';
import { FONT } from '../../shell/theme/theme';
import { useTheme } from '../../shell/theme/ThemeContext';
import { useLatestRequest } from '../../shell/useLatestRequest';
import { useScreenToasts } from '../../shell/useScreenToasts';
import { Icon } from '../../shell/widgets/Icon';
import { PullToRefresh } from '../../shell/widgets/PullToRefresh';
import { ScreenHeader } from '../../shell/widgets/ScreenHeader';
import { Spinner } from '../../shell/widgets/Spinner';
import { rankAmber, rowMuted } from '../rowLook';
import { challengeQuizParams, eyebrowText, factsOf, hasStandings, panelOf, type ShownRow, standingsFoot, standingsRows, timeTakenText } from './challengeRules';
import { type Challenge, type ChallengeStandings, challengeService, type CurrentChallenge } from './challengeService';

const AMBER = '#F59E0B';

export interface WeeklyChallengeScreenProps extends ScreenProps<'WeeklyChallenge'> {
  service?: Pick<typeof challengeService, 'getCurrent' | 'getStandings' | 'start'>;
  readSnapshot?: () => Promise<Awaited<ReturnType<typeof resumeStore.getQuizSnapshot>>>;
  now?: () => number;
}

type LoadState = 'loading' | 'ready' | 'error';

interface Loaded {
  current: CurrentChallenge;
  standings: ChallengeStandings | null;
}

function StandingsList({ standings }: { standings: ChallengeStandings }) {
  const { theme } = useTheme();
  const rows = standingsRows(standings);
  const rowBox = (row: ShownRow): CSSProperties => ({
    display: 'flex',
    alignItems: 'center',
    gap: 12,
    padding: '10px 12px',
    borderRadius: 12,
    background: row.own ? theme.tint : theme.card,
    border: `1px solid ${row.own ? theme.primary : theme.border}`,
  });
  return (
    <section aria-label="Standings" style={{ display: 'flex', flexDirection: 'column', gap: 8 }}>
      <h2 style={{ margin: 0, color: theme.text, fontFamily: FONT.bold, fontSize: 18 }}>Standings</h2>
      <ol style={{ listStyle: 'none', margin: 0, padding: 0, display: 'flex', flexDirection: 'column', gap: 6 }}>
        {rows.map((row, index) => (
          <li key={`${String(row.rank ?? 'own')}-${String(index)}`} style={rowBox(row)} aria-current={row.own ? 'true' : undefined}>
            <span style={{ width: 32, textAlign: 'center', color: row.top ? rankAmber(theme) : rowMuted(theme, row.own), fontFamily: FONT.bold, fontSize: 15 }}>{row.rank ?? ''}</span>
            <span style={{ flex: 1, minWidth: 0, color: theme.text, fontFamily: FONT.semiBold, fontSize: 15, overflowWrap: 'anywhere' }}>
              {row.own ? `${row.name} (you)` : row.name}
            </span>
            <span style={{ color: theme.text, fontFamily: FONT.bold, fontSize: 15 }}>{`${String(row.score)}/${String(row.total)}`}</span>
            <span style={{ width: 64, textAlign: 'right', color: rowMuted(theme, row.own), fontFamily: FONT.regular, fontSize: 13 }}>{timeTakenText(row.timeSeconds)}</span>
          </li>
        ))}
      </ol>
      <p style={{ margin: 0, color: theme.textSecondary, fontFamily: FONT.regular, fontSize: 13 }}>{standingsFoot(standings.finished)}</p>
    </section>
  );
}

function ChallengeCard({ current, challenge, now, starting, onStart }: { current: CurrentChallenge; challenge: Challenge; now: number; starting: boolean; onStart: () => void }) {
  const { theme } = useTheme();
  const panel = panelOf(challenge, current.mine);
  const muted: CSSProperties = { margin: 0, color: theme.textSecondary, fontFamily: FONT.regular, fontSize: 14 };
  return (
    <section aria-label={challenge.title} style={{ display: 'flex', flexDirection: 'column', gap: 10, padding: 16, borderRadius: 16, background: theme.card, border: `1px solid ${theme.border}` }}>
      <span style={{ color: challenge.status === 'live' ? theme.primary : theme.textSecondary, fontFamily: FONT.bold, fontSize: 12, letterSpacing: 1 }}>{eyebrowText(challenge, now)}</span>
      <h2 style={{ margin: 0, color: theme.text, fontFamily: FONT.bold, fontSize: 20, overflowWrap: 'anywhere' }}>{challenge.title}</h2>
      {challenge.description !== '' && <p style={muted}>{challenge.description}</p>}
      {challenge.subjects.length > 0 && (
        <ul aria-label="Subjects" style={{ listStyle: 'none', margin: 0, padding: 0, display: 'flex', flexWrap: 'wrap', gap: 6 }}>
          {challenge.subjects.map((subject) => (
            <li key={String(subject.id)} style={{ padding: '4px 10px', borderRadius: 14, background: theme.tint, color: theme.primaryOnTint, fontFamily: FONT.medium, fontSize: 13 }}>
              {subject.name}
            </li>
          ))}
        </ul>
      )}
      <p style={{ ...muted, display: 'flex', flexWrap: 'wrap', gap: 12 }}>
        {factsOf(challenge).map((fact) => (
          <span key={fact}>{fact}</span>
        ))}
      </p>
      {challenge.prize !== null && (
        <p style={{ margin: 0, display: 'flex', alignItems: 'center', gap: 6, color: theme.text, fontFamily: FONT.semiBold, fontSize: 14 }}>
          <Icon name="trophy" size={18} color={AMBER} />
          {challenge.prize}
        </p>
      )}
      {panel.kind === 'result' && (
        <div>
          <p style={{ margin: 0, color: theme.text, fontFamily: FONT.bold, fontSize: 18 }}>{panel.score}</p>
          <p style={muted}>{panel.note}</p>
        </div>
      )}
      {panel.kind === 'live' && (
        <>
          <p style={muted}>{panel.rule}</p>
          <button
            type="button"
            onClick={onStart}
            disabled={starting}
            aria-busy={starting}
            style={{ display: 'flex', justifyContent: 'center', alignItems: 'center', minHeight: 48, border: 'none', borderRadius: 12, background: theme.primaryFill, color: '#FFFFFF', fontFamily: FONT.semiBold, fontSize: 16, cursor: starting ? 'default' : 'pointer' }}
          >
            {starting ? <Spinner label={panel.action} /> : panel.action}
          </button>
        </>
      )}
      {panel.kind === 'message' && <p style={muted}>{panel.text}</p>}
    </section>
  );
}

/** The current weekly challenge, the student's own sitting and the standings. */
export function WeeklyChallengeScreen({ navigation, service = challengeService, readSnapshot = () => resumeStore.getQuizSnapshot(), now = Date.now }: WeeklyChallengeScreenProps) {
  const { theme } = useTheme();
  const toast = useScreenToasts(useIsFocused());
  const runLoad = useLatestRequest();
  const runStart = useLatestRequest();
  const [loaded, setLoaded] = useState<Loaded | null>(null);
  const [state, setState] = useState<LoadState>('loading');
  const [refreshing, setRefreshing] = useState(false);
  const [starting, setStarting] = useState(false);
  // A second press before the first one's render is ignored too.
  const startingNow = useRef(false);

  const load = useCallback(
    (pulled = false) => {
      if (pulled) setRefreshing(true);
      const fetchAll = async (): Promise<Loaded> => {
        const current = await service.getCurrent();
        // The standings are asked for by the challenge's id, which only the first reply names.
        const standings = hasStandings(current.challenge) ? await service.getStandings(current.challenge.id) : null;
        return { current, standings };
      };
      void runLoad(
        fetchAll,
        (next) => {
          setLoaded(next);
          setState('ready');
        },
        () => {
          setState((was) => (was === 'ready' ? 'ready' : 'error'));
        },
      ).finally(() => {
        setRefreshing(false);
      });
    },
    [runLoad, service],
  );

  useFocusEffect(() => {
    load();
  });

  const challenge = loaded?.current.challenge ?? null;
  const start = () => {
    if (startingNow.current || challenge === null) return;
    startingNow.current = true;
    setStarting(true);
    const open = async () => {
      const quiz = await service.start(challenge.id);
      const snapshot = await readSnapshot().catch(() => null);
      return challengeQuizParams(challenge, quiz, snapshot);
    };
    void runStart(
      open,
      (params) => {
        navigation.navigate('Quiz', params);
      },
      (error) => {
        toast({ type: 'error', text1: "Couldn't start the challenge", text2: getErrorMessage(error, 'Please try again.') });
        load();
      },
    ).finally(() => {
      startingNow.current = false;
      setStarting(false);
    });
  };

  const centred: CSSProperties = { display: 'flex', flexDirection: 'column', alignItems: 'center', gap: 12, padding: '48px 24px', textAlign: 'center' };
  let body;
  if (state === 'loading') {
    body = (
      <div style={centred}>
        <Spinner label="Loading the challenge" color={theme.primary} size={28} />
      </div>
    );
  } else if (state === 'error' || loaded === null) {
    body = (
      <div style={centred}>
        <p style={{ margin: 0, color: theme.text, fontFamily: FONT.regular, fontSize: 15 }}>The challenge did not load. Check your connection.</p>
        <button type="button" onClick={() => { setState('loading'); load(); }} style={{ padding: '10px 20px', border: 'none', borderRadius: 12, background: theme.primaryFill, color: '#FFFFFF', fontFamily: FONT.semiBold, fontSize: 15, cursor: 'pointer' }}>
          Try again
        </button>
      </div>
    );
  } else if (challenge === null) {
    body = (
      <div style={centred}>
        <Mascot mood="thinking" size={110} />
        <p style={{ margin: 0, color: theme.text, fontFamily: FONT.bold, fontSize: 18 }}>No challenge this week yet</p>
        <p style={{ margin: 0, color: theme.textSecondary, fontFamily: FONT.regular, fontSize: 14 }}>When the next one opens it will be here, and on Home.</p>
      </div>
    );
  } else {
    body = (
      <div style={{ display: 'flex', flexDirection: 'column', gap: 20, padding: 16 }}>
        <ChallengeCard current={loaded.current} challenge={challenge} now={serverNow(loaded.current.clockOffsetMs, now())} starting={starting} onStart={start} />
        {loaded.standings !== null && loaded.standings.entries.length > 0 && <StandingsList standings={loaded.standings} />}
      </div>
    );
  }

  return (
    <div style={{ display: 'flex', flexDirection: 'column', flex: 1, minHeight: 0, background: theme.background }}>
      <ScreenHeader title="Weekly challenge" showBack onBack={() => { navigation.goBack(); }} />
      <div style={{ flex: 1, minHeight: 0, overflowY: 'auto' }}>
        <PullToRefresh refreshing={refreshing} onRefresh={() => { load(true); }}>
          {body}
        </PullToRefresh>
      </div>
    </div>
  );
}
