import { type CSSProperties, type ReactNode, useCallback, useEffect, useRef, useState } from 'react';
import { type Id, sameId } from '../shell/ids';
import { Mascot } from '../shell/mascot/Mascot';
import type { ScreenProps } from '../shell/navigation/StackNavigator';
import { apiClient } from '../shell/session/apiClient';
import { onOnline, onlineNow, setBusy } from '../shell/session/presence';
import { signedInStore } from '../shell/storage/owned';
import type { ItemStore } from '../shell/storage/storage';
import { type Subject, normaliseSubjects } from '../shell/subjects';
import { FONT } from '../shell/theme/theme';
import { useTheme } from '../shell/theme/ThemeContext';
import { useLatestRequest } from '../shell/useLatestRequest';
import { Chip } from '../shell/widgets/Chip';
import { ScrollRow } from '../shell/widgets/ScrollRow';
import { Icon, type IconName } from '../shell/widgets/Icon';
import { ScreenHeader } from '../shell/widgets/ScreenHeader';
import { Spinner } from '../shell/widgets/Spinner';
import { MENU_CAR } from './data/cars';
import { MENU_COUNTRY_FLAG } from './data/countries';
import { gameService } from './gameService';
import {
  type LadderAvailability,
  SUBJECT_KEY,
  chosenSubject,
  guessCardLines,
  guessStat,
  ladderAvailability,
  ladderStat,
  onlineText,
  revisionCardLabel,
  revisionStat,
  storedSubjectId,
} from './GamesScreenRules';
import { GAME_TYPES, type GameStats, countResult, defaultStats, laterStats, withBest } from './gameTypes';
import { GuessGame } from './guess/GuessGame';
import { GUESS_GAMES, type GuessGameKey, accentGradient, isGuessGameAvailable } from './guess/guessGames';
import { BrainLadder } from './ladder/BrainLadder';
import { RevisionRound } from './revision/RevisionRound';
import type { RevisionGameType } from './revision/revisionRules';

export interface GamesServices {
  games: Pick<typeof gameService, 'getStats' | 'getMillionaireRound' | 'onResult'>;
  getSubjects: () => Promise<unknown>;
  /** The signed-in student's own values: the subject chosen last is theirs. */
  store: Pick<ItemStore, 'getItem' | 'setItem'>;
  presence: { onlineNow: () => number; onOnline: typeof onOnline; setBusy: typeof setBusy };
}

export const GAMES_SERVICES: GamesServices = {
  games: gameService,
  getSubjects: async () => (await apiClient.get('/subjects')).data,
  store: signedInStore,
  presence: { onlineNow, onOnline, setBusy },
};

type OpenGame = { kind: 'revision'; type: RevisionGameType; subject: Subject } | { kind: 'ladder' } | { kind: 'guess'; key: GuessGameKey } | null;

const REVISION_CARDS: readonly { type: RevisionGameType; title: string; icon: IconName; body: string }[] = [
  { type: GAME_TYPES.BEAT_THE_CLOCK, title: 'Beat the Clock', icon: 'timer-outline', body: '60 seconds. As many right as you can.' },
  { type: GAME_TYPES.SURVIVAL, title: 'Survival', icon: 'flame-outline', body: 'Keep going until you miss one.' },
];

const GUESS_CARDS: readonly { key: GuessGameKey; line: string }[] = [
  { key: 'country', line: 'Flags, shapes & capitals' },
  { key: 'car', line: 'From Camry to Bugatti' },
];

const LADDER_BODY = 'Easy to hard. One "Remove 2" to help.';
// A subject's chip stops growing here; a longer name ends in an ellipsis.
const CHIP_MAX_WIDTH = 260;

export interface GamesScreenProps extends ScreenProps<'Games'> {
  services?: GamesServices;
}

/** The games menu; the game the student opens takes its place until it is closed. */
export function GamesScreen({ navigation, route, services = GAMES_SERVICES }: GamesScreenProps) {
  const { theme } = useTheme();
  const { games, getSubjects, store, presence } = services;
  const runStats = useLatestRequest();
  const runSubjects = useLatestRequest();
  const runProbe = useLatestRequest();
  const [stats, setStats] = useState<GameStats | null>(null);
  const [subjects, setSubjects] = useState<{ state: 'loading' | 'ready' | 'error'; list: Subject[] }>({ state: 'loading', list: [] });
  const [selectedId, setSelectedId] = useState<Id | undefined>(route.params?.subjectId);
  const selected = useRef(selectedId);
  const [ladder, setLadder] = useState<LadderAvailability>('probing');
  const [open, setOpen] = useState<OpenGame>(null);
  const [online, setOnline] = useState(() => presence.onlineNow());

  // A failed read keeps what is shown (the defaults when nothing is); a read never lowers what
  // this screen has counted.
  const refreshStats = useCallback(() => {
    void runStats(
      () => games.getStats(),
      (fetched) => {
        setStats((shown) => (fetched ? laterStats(shown, fetched) : (shown ?? defaultStats())));
      },
    );
  }, [games, runStats]);

  const loadSubjects = useCallback(() => {
    void runSubjects(
      async () => {
        // The subject chosen last time is read while the list is on its way.
        const [reply, stored] = await Promise.all([getSubjects(), store.getItem(SUBJECT_KEY).catch(() => null)]);
        const list = normaliseSubjects(reply);
        return { list, chosen: chosenSubject(list, selected.current, storedSubjectId(stored)) };
      },
      ({ list, chosen }) => {
        selected.current = chosen?.id;
        setSelectedId(chosen?.id);
        setSubjects({ state: 'ready', list });
      },
      () => {
        setSubjects((current) => ({ ...current, state: 'error' }));
      },
    );
  }, [getSubjects, runSubjects, store]);

  useEffect(() => {
    refreshStats();
    loadSubjects();
    void runProbe(
      () => games.getMillionaireRound(1),
      (set) => {
        setLadder(ladderAvailability({ ok: true, count: set.length }));
      },
      () => {
        setLadder(ladderAvailability({ ok: false }));
      },
    );
  }, [games, loadSubjects, refreshStats, runProbe]);

  // Each round is counted in what is shown the moment it is recorded, before the backend has it.
  useEffect(
    () =>
      games.onResult((result) => {
        setStats((shown) => countResult(shown, result));
      }),
    [games],
  );

  useEffect(() => presence.onOnline(setOnline), [presence]);

  const gameOpen = open !== null;
  useEffect(() => {
    if (!gameOpen) return undefined;
    presence.setBusy('game', true);
    return () => {
      presence.setBusy('game', false);
    };
  }, [gameOpen, presence]);

  const close = useCallback(() => {
    setOpen(null);
    refreshStats();
  }, [refreshStats]);

  const chooseSubject = (subject: Subject) => {
    selected.current = subject.id;
    setSelectedId(subject.id);
    store.setItem(SUBJECT_KEY, String(subject.id)).catch(() => undefined);
  };

  if (open?.kind === 'revision') {
    const practise = navigation.canOpen('ExamConfig')
      ? (subject: Pick<Subject, 'id' | 'name'>) => {
          close();
          navigation.navigate('ExamConfig', { selectedSubjects: [{ id: subject.id, name: subject.name }], initialMode: 'practice' });
        }
      : undefined;
    return (
      <RevisionRound
        key={`${open.type}-${String(open.subject.id)}`}
        gameType={open.type}
        subject={open.subject}
        best={stats?.[open.type].bestScore ?? 0}
        onExit={close}
        onNewBest={(score) => {
          setStats((shown) => withBest(shown, open.type, score));
        }}
        onPractise={practise}
      />
    );
  }
  if (open?.kind === 'ladder') {
    // The win is counted with the recorded round, above; the ladder's own count includes it.
    return <BrainLadder wins={stats?.[GAME_TYPES.MILLIONAIRE].wins ?? 0} onExit={close} />;
  }
  if (open?.kind === 'guess') {
    const { type } = GUESS_GAMES[open.key];
    return (
      <GuessGame
        key={open.key}
        game={open.key}
        best={stats?.[type].bestScore ?? 0}
        onNewBest={(score) => {
          setStats((shown) => withBest(shown, type, score));
        }}
        onExit={close}
      />
    );
  }

  const subject = subjects.list.find((entry) => sameId(entry.id, selectedId));
  const heading = (title: string, note: string) => (
    <div style={{ display: 'flex', flexDirection: 'column', gap: 2, marginTop: 8 }}>
      <h2 style={{ margin: 0, fontFamily: FONT.bold, fontSize: 18, color: theme.text }}>{title}</h2>
      <p style={{ margin: 0, fontFamily: FONT.regular, fontSize: 13, color: theme.textSecondary }}>{note}</p>
    </div>
  );
  const card: CSSProperties = { flex: 1, minWidth: 0, display: 'flex', flexDirection: 'column', gap: 6, padding: 14, borderRadius: 18, border: `1px solid ${theme.border}`, background: theme.card, textAlign: 'left', fontFamily: FONT.regular, cursor: 'pointer' };
  const dimmed: CSSProperties = { opacity: 0.5, cursor: 'default' };
  const play = (color: string): ReactNode => <Icon name="play-circle" size={22} color={color} />;

  return (
    <div style={{ display: 'flex', flexDirection: 'column', minHeight: '100%', background: theme.background }}>
      <ScreenHeader title="Games" subtitle="Quick rounds between study sessions" showBack onBack={() => { navigation.goBack(); }} />
      <div style={{ display: 'flex', flexDirection: 'column', gap: 14, padding: 16, overflowY: 'auto' }}>
        {navigation.canOpen('Duel') && (
          <button
            type="button"
            aria-label="Quiz duel: play another student live"
            onClick={() => {
              navigation.navigate('Duel', { subjectId: selectedId });
            }}
            style={{ ...card, flexDirection: 'row', alignItems: 'center', background: theme.tint }}
          >
            <div style={{ flex: 1, display: 'flex', flexDirection: 'column', gap: 6 }}>
              <span style={{ fontFamily: FONT.bold, fontSize: 12, letterSpacing: 1.2, color: theme.primaryOnTint }}>QUIZ DUEL · LIVE</span>
              <span style={{ fontFamily: FONT.bold, fontSize: 18, color: theme.text }}>Battle another student</span>
              <span style={{ fontFamily: FONT.regular, fontSize: 14, color: theme.textSecondary }}>Same questions, same moment. Fastest right answer wins.</span>
              <span style={{ display: 'inline-flex', alignItems: 'center', gap: 6, alignSelf: 'flex-start', padding: '4px 10px', borderRadius: 999, background: theme.card, fontFamily: FONT.medium, fontSize: 12, color: theme.text }}>
                <span style={{ width: 8, height: 8, borderRadius: 4, background: '#22C55E' }} />
                {onlineText(online)}
              </span>
            </div>
            <Mascot size={70} mood="happy" animate={false} />
          </button>
        )}

        {heading('Guess the…', 'Ten pictures, fifteen seconds each. How many can you name?')}
        <div style={{ display: 'flex', gap: 12 }}>
          {GUESS_CARDS.map(({ key, line }) => {
            const info = GUESS_GAMES[key];
            const available = isGuessGameAvailable(key);
            const lines = guessCardLines(available, line, guessStat(stats, info.type, info.count));
            const picture = key === 'country' ? MENU_COUNTRY_FLAG : MENU_CAR.image;
            // A game this app has no pictures for is drawn as a plain card that says so, in the
            // theme's own text colours, rather than a faded one that is hard to read.
            const look: CSSProperties = available ? { ...card, border: 'none', background: accentGradient(info.accent), color: '#FFFFFF' } : { ...card, cursor: 'default', color: theme.text };
            return (
              <button
                key={key}
                type="button"
                aria-label={available ? `${info.title}. ${lines.line}` : `${info.title}. ${lines.line} ${lines.stat}`}
                disabled={!available}
                onClick={() => {
                  setOpen({ kind: 'guess', key });
                }}
                style={look}
              >
                <div style={{ height: 64, display: 'flex', alignItems: 'center' }}>
                  {picture ? (
                    <img src={picture.uri} alt="" style={key === 'country' ? { height: 40, width: 60, objectFit: 'cover', borderRadius: 4 } : { height: 64, maxWidth: '100%', objectFit: 'contain' }} />
                  ) : (
                    <Icon name="car-sport-outline" size={44} color={available ? '#FFFFFF' : theme.textSecondary} />
                  )}
                </div>
                <span style={{ fontFamily: FONT.bold, fontSize: 17, lineHeight: 1.2 }}>
                  Guess the
                  <br />
                  {info.title.replace(/^Guess the /, '')}
                </span>
                {available ? (
                  <span style={{ fontFamily: FONT.regular, fontSize: 12, whiteSpace: 'nowrap', overflow: 'hidden', textOverflow: 'ellipsis' }}>{lines.line}</span>
                ) : (
                  <span style={{ fontFamily: FONT.regular, fontSize: 13, lineHeight: 1.4, color: theme.textSecondary }}>{lines.line}</span>
                )}
                <span style={{ display: 'flex', alignItems: 'center', justifyContent: 'space-between', gap: 6, fontFamily: FONT.semiBold, fontSize: 13 }}>
                  {lines.stat}
                  {available && play('#FFFFFF')}
                </span>
              </button>
            );
          })}
        </div>

        {heading('Revision games', 'Real UTME questions. Pick a subject, then a game.')}
        {subjects.state === 'loading' && <Spinner label="Loading subjects" color={theme.primary} />}
        {subjects.state === 'error' && (
          <button
            type="button"
            onClick={() => {
              setSubjects((current) => ({ ...current, state: 'loading' }));
              loadSubjects();
            }}
            style={{ ...card, flexDirection: 'row', alignItems: 'center', gap: 8, fontFamily: FONT.medium, fontSize: 15, color: theme.text }}
          >
            <Icon name="refresh" size={18} color={theme.primary} />
            Subjects did not load. Tap to try again.
          </button>
        )}
        {subjects.state === 'ready' && (
          <ScrollRow role="radiogroup" aria-label="Subject" style={{ gap: 8, paddingBottom: 4 }}>
            {subjects.list.map((entry) => (
              <Chip
                key={String(entry.id)}
                kind="radio"
                label={entry.name}
                on={sameId(entry.id, selectedId)}
                onPress={() => {
                  chooseSubject(entry);
                }}
                style={{ maxWidth: CHIP_MAX_WIDTH, overflow: 'hidden', textOverflow: 'ellipsis', flexShrink: 0 }}
              />
            ))}
          </ScrollRow>
        )}
        <div style={{ display: 'flex', gap: 12 }}>
          {REVISION_CARDS.map(({ type, title, icon, body }) => (
            <button
              key={type}
              type="button"
              aria-label={revisionCardLabel(title, subject?.name, body)}
              disabled={!subject}
              onClick={() => {
                if (subject) setOpen({ kind: 'revision', type, subject });
              }}
              style={{ ...card, ...(subject ? {} : dimmed) }}
            >
              <Icon name={icon} size={28} color={theme.primary} />
              <span style={{ fontFamily: FONT.bold, fontSize: 16, color: theme.text }}>{title}</span>
              <span style={{ fontFamily: FONT.regular, fontSize: 13, color: theme.textSecondary }}>{body}</span>
              <span style={{ display: 'flex', alignItems: 'center', justifyContent: 'space-between', gap: 6, fontFamily: FONT.semiBold, fontSize: 13, color: theme.text, whiteSpace: 'pre' }}>
                {revisionStat(stats, type)}
                {play(theme.primary)}
              </span>
            </button>
          ))}
        </div>

        {heading('Just for fun', 'General knowledge, not on the exam.')}
        <button
          type="button"
          aria-label={`Brain Ladder. ${ladder === 'unavailable' ? 'Coming soon' : LADDER_BODY}`}
          disabled={ladder === 'unavailable'}
          onClick={() => {
            setOpen({ kind: 'ladder' });
          }}
          style={{ ...card, flexDirection: 'row', alignItems: 'center', gap: 12, ...(ladder === 'unavailable' ? dimmed : {}) }}
        >
          <Icon name="trophy-outline" size={26} color={theme.primary} />
          <span style={{ flex: 1, display: 'flex', flexDirection: 'column', gap: 2 }}>
            <span style={{ fontFamily: FONT.bold, fontSize: 16, color: theme.text }}>Brain Ladder</span>
            <span style={{ fontFamily: FONT.regular, fontSize: 13, color: theme.textSecondary }}>{ladder === 'unavailable' ? 'Coming soon' : LADDER_BODY}</span>
          </span>
          {ladder === 'probing' && <Spinner label="Checking Brain Ladder" color={theme.primary} size={14} />}
          {ladder === 'available' && (
            <>
              {ladderStat(stats) !== null && <span style={{ fontFamily: FONT.semiBold, fontSize: 13, color: theme.text }}>{ladderStat(stats)}</span>}
              <Icon name="chevron-forward" size={18} color={theme.textSecondary} />
            </>
          )}
        </button>
      </div>
    </div>
  );
}
