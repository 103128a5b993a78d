// The duel screen's views, one per state of the duel; the screen picks one and wires its buttons.
import { type CSSProperties, type ReactNode, useEffect, useLayoutEffect, useRef } from 'react';
import type { Id } from '../../shell/ids';
import { Mascot, type MascotHandle } from '../../shell/mascot/Mascot';
import { useReducedMotion } from '../../shell/reducedMotion';
import type { Subject } from '../../shell/subjects';
import { FONT, statusColours } from '../../shell/theme/theme';
import { useTheme } from '../../shell/theme/ThemeContext';
import { AnswerTile } from '../../shell/widgets/AnswerTile';
import { Chip } from '../../shell/widgets/Chip';
import { Icon } from '../../shell/widgets/Icon';
import { QuestionText } from '../../shell/widgets/QuestionText';
import { Spinner } from '../../shell/widgets/Spinner';
import { initialOf } from '../../shell/words';
import {
  ANSWER_KEYS,
  CODE_LENGTH,
  SHORT_CODE,
  type DuelState,
  cleanCode,
  expiredTexts,
  friendWaitLine,
  hostWaitLine,
  isUrgent,
  keyLetter,
  lastOptionLook,
  matchPhase,
  opponentLine,
  opponentName,
  optionLook,
  type PendingPick,
  pickLine,
  questionCounter,
  resultLine,
  resultTitle,
  roundTimer,
  searchTexts,
  secondsLeft,
  shownKey,
  spokenCode,
  startCountdown,
  subjectName,
} from './duelRules';

const ORANGE = '#EA580C';
const GREEN = '#16A34A';

const column: CSSProperties = { display: 'flex', flexDirection: 'column', gap: 14, padding: '16px 16px 32px', maxWidth: 640, width: '100%', boxSizing: 'border-box', margin: '0 auto' };
const centred: CSSProperties = { ...column, alignItems: 'center', textAlign: 'center' };

function usePrimaryButton() {
  const { theme } = useTheme();
  return (disabled: boolean): CSSProperties => ({
    display: 'flex',
    alignItems: 'center',
    justifyContent: 'center',
    gap: 8,
    minHeight: 48,
    width: '100%',
    padding: '12px 16px',
    border: 'none',
    borderRadius: 12,
    background: theme.primaryFill,
    color: '#FFFFFF',
    opacity: disabled ? 0.5 : 1,
    fontFamily: FONT.semiBold,
    fontSize: 16,
    cursor: disabled ? 'default' : 'pointer',
  });
}

function SecondaryButton({ label, onPress, disabled = false }: { label: string; onPress: () => void; disabled?: boolean }) {
  const { theme } = useTheme();
  return (
    <button
      type="button"
      onClick={onPress}
      disabled={disabled}
      style={{ minHeight: 48, width: '100%', padding: '12px 16px', borderRadius: 12, border: `1.5px solid ${theme.primary}`, background: 'transparent', color: theme.primary, opacity: disabled ? 0.5 : 1, fontFamily: FONT.semiBold, fontSize: 16, cursor: disabled ? 'default' : 'pointer' }}
    >
      {label}
    </button>
  );
}

function LinkButton({ label, onPress }: { label: string; onPress: () => void }) {
  const { theme } = useTheme();
  return (
    <button type="button" onClick={onPress} style={{ padding: 8, border: 'none', background: 'transparent', color: theme.primary, fontFamily: FONT.semiBold, fontSize: 15, cursor: 'pointer' }}>
      {label}
    </button>
  );
}

function Title({ children }: { children: ReactNode }) {
  const { theme } = useTheme();
  return <h2 style={{ margin: 0, color: theme.text, fontFamily: FONT.bold, fontSize: 22, overflowWrap: 'anywhere' }}>{children}</h2>;
}

function Text({ children, small = false, style }: { children: ReactNode; small?: boolean; style?: CSSProperties }) {
  const { theme } = useTheme();
  return <p style={{ margin: 0, color: theme.textSecondary, fontFamily: FONT.regular, fontSize: small ? 13 : 15, lineHeight: 1.45, ...style }}>{children}</p>;
}

function Avatar({ name, colour, size = 44 }: { name: string | null | undefined; colour: string; size?: number }) {
  return (
    <span
      aria-hidden
      style={{ display: 'flex', alignItems: 'center', justifyContent: 'center', flexShrink: 0, width: size, height: size, borderRadius: size / 2, background: colour, color: '#FFFFFF', fontFamily: FONT.bold, fontSize: size * 0.42 }}
    >
      {initialOf(name)}
    </span>
  );
}

// ---- Lobby ----

export interface LobbyProps {
  online: string;
  subjects: { state: 'loading' | 'ready' | 'error'; list: Subject[] };
  selectedId: Id | null;
  onSelect: (id: Id) => void;
  statsLine: string | null;
  notice: string | null;
  error: string | null;
  starting: boolean;
  busy: boolean;
  code: string;
  onCode: (text: string) => void;
  onStart: () => void;
  onInvite: () => void;
  onJoin: () => void;
  onRetrySubjects: () => void;
}

const RULES = [
  'You and one other student, the same 7 questions at the same moment',
  '15 seconds each. A right answer is 10 points, plus up to 10 for speed',
  'Leaving in the middle counts as a loss',
];

export function LobbyView(props: LobbyProps) {
  const { theme } = useTheme();
  const primary = usePrimaryButton();
  const { subjects, selectedId } = props;
  const selected = subjects.list.find((subject) => String(subject.id) === String(selectedId));
  const noSubject = !selected;
  // A short code can be sent so that the student learns why it is refused; an empty one cannot.
  const joinReady = props.code.length > 0 && !props.busy;
  const codeComplete = props.code.length === CODE_LENGTH;
  // The short-code message sits under the field it is about; other errors above the buttons.
  const codeError = props.error === SHORT_CODE;
  return (
    <div style={column}>
      <section style={{ display: 'flex', alignItems: 'center', gap: 12, padding: 16, borderRadius: 16, background: theme.tint }}>
        <div style={{ flex: 1, minWidth: 0, display: 'flex', flexDirection: 'column', gap: 6 }}>
          <h2 style={{ margin: 0, color: theme.text, fontFamily: FONT.bold, fontSize: 19 }}>Battle someone on a subject</h2>
          <Text>Same questions, same moment. The faster right answer wins the point.</Text>
          <span style={{ display: 'flex', alignItems: 'center', gap: 6, color: statusColours(theme).success, fontFamily: FONT.semiBold, fontSize: 14 }}>
            <span aria-hidden style={{ width: 8, height: 8, borderRadius: 4, background: GREEN }} />
            {props.online}
          </span>
        </div>
        <Mascot size={72} mood="happy" />
      </section>

      <h3 style={{ margin: 0, color: theme.text, fontFamily: FONT.semiBold, fontSize: 16 }}>Pick a subject</h3>
      {subjects.state === 'loading' && <Spinner label="Loading subjects" color={theme.primary} size={24} />}
      {subjects.state === 'error' && (
        <button
          type="button"
          onClick={props.onRetrySubjects}
          style={{ display: 'flex', alignItems: 'center', gap: 8, alignSelf: 'flex-start', padding: '10px 14px', borderRadius: 12, border: `1px solid ${theme.border}`, background: theme.card, color: theme.text, fontFamily: FONT.medium, fontSize: 15, cursor: 'pointer' }}
        >
          <Icon name="refresh" size={18} color={theme.primary} />
          Subjects did not load. Tap to try again.
        </button>
      )}
      {subjects.state === 'ready' && (
        <div role="radiogroup" aria-label="Subject" style={{ display: 'flex', flexWrap: 'wrap', gap: 8 }}>
          {subjects.list.map((subject) => (
            <Chip key={String(subject.id)} kind="radio" label={subject.name} on={String(subject.id) === String(selectedId)} onPress={() => {
                props.onSelect(subject.id);
              }} />
          ))}
        </div>
      )}

      <ul style={{ margin: 0, padding: 0, listStyle: 'none', display: 'flex', flexDirection: 'column', gap: 8 }}>
        {RULES.map((rule) => (
          <li key={rule} style={{ display: 'flex', gap: 8, alignItems: 'flex-start', color: theme.text, fontFamily: FONT.regular, fontSize: 14 }}>
            <Icon name="checkmark-circle" size={18} color={theme.primary} />
            <span>{rule}</span>
          </li>
        ))}
      </ul>
      {props.statsLine && <Text small>{props.statsLine}</Text>}
      {props.notice && (
        <p role="status" style={{ margin: 0, padding: 12, borderRadius: 12, background: theme.tint, color: theme.text, fontFamily: FONT.regular, fontSize: 14 }}>
          {props.notice}
        </p>
      )}
      {props.error && !codeError && (
        <p role="alert" style={{ margin: 0, color: statusColours(theme).danger, fontFamily: FONT.medium, fontSize: 14 }}>
          {props.error}
        </p>
      )}

      <button type="button" onClick={props.onStart} disabled={noSubject || props.starting} aria-busy={props.starting} style={primary(noSubject || props.starting)}>
        {props.starting && <Spinner label="Starting" />}
        {selected ? `Find an opponent in ${selected.name}` : 'Find an opponent'}
      </button>
      <SecondaryButton label="Invite a friend with a link" onPress={props.onInvite} disabled={noSubject || props.busy} />

      <form
        aria-label="Join with a code"
        onSubmit={(event) => {
          event.preventDefault();
          props.onJoin();
        }}
        style={{ display: 'flex', flexDirection: 'column', gap: 8, padding: 16, borderRadius: 16, border: `1px solid ${theme.border}`, background: theme.card }}
      >
        <span style={{ color: theme.text, fontFamily: FONT.semiBold, fontSize: 16 }}>Join with a code</span>
        <div style={{ display: 'flex', gap: 8 }}>
          <input
            aria-label="Invite code"
            placeholder="ABC123"
            value={props.code}
            maxLength={CODE_LENGTH}
            autoCapitalize="characters"
            autoComplete="off"
            spellCheck={false}
            onChange={(event) => {
              props.onCode(cleanCode(event.target.value).slice(0, CODE_LENGTH));
            }}
            style={{ flex: 1, minWidth: 0, padding: '10px 12px', borderRadius: 10, border: `1px solid ${theme.border}`, background: theme.background, color: theme.text, fontFamily: FONT.semiBold, fontSize: 18, letterSpacing: 3 }}
          />
          <button
            type="submit"
            disabled={!joinReady}
            style={{ padding: '0 20px', borderRadius: 10, border: 'none', background: theme.primaryFill, color: '#FFFFFF', opacity: joinReady && codeComplete ? 1 : 0.5, fontFamily: FONT.semiBold, fontSize: 15, cursor: joinReady ? 'pointer' : 'default' }}
          >
            Join
          </button>
        </div>
        {codeError && (
          <p role="alert" style={{ margin: 0, color: statusColours(theme).danger, fontFamily: FONT.medium, fontSize: 14 }}>
            {props.error}
          </p>
        )}
      </form>
    </div>
  );
}

// ---- Waiting views ----

export function FriendInviteView({ state, offsetMs, onShare, onCancel }: { state: DuelState; offsetMs: number; onShare: () => void; onCancel: () => void }) {
  const { theme } = useTheme();
  const primary = usePrimaryButton();
  const code = state.invite?.code ?? '';
  return (
    <div style={centred}>
      <Mascot size={96} mood="happy" />
      <Title>Send your friend the link</Title>
      <Text>When they tap it, Mentorvale opens and they join you. Keep this screen open: the duel starts as soon as they're in.</Text>
      <section style={{ width: '100%', padding: 18, borderRadius: 16, background: theme.tint, display: 'flex', flexDirection: 'column', gap: 8, alignItems: 'center' }}>
        <span style={{ color: theme.textSecondary, fontFamily: FONT.bold, fontSize: 12, letterSpacing: 1.2 }}>INVITE CODE</span>
        <span aria-label={spokenCode(code)} role="text" style={{ color: theme.text, fontFamily: FONT.bold, fontSize: 34, letterSpacing: 6, userSelect: 'all' }}>
          {code}
        </span>
        <Text small>They can also type it under Quiz duel, Join with a code.</Text>
      </section>
      <button type="button" onClick={onShare} style={primary(false)}>
        <Icon name="share-social-outline" size={20} color="#FFFFFF" />
        Share the invite
      </button>
      <p role="status" style={{ margin: 0, display: 'flex', alignItems: 'center', gap: 8, color: theme.textSecondary, fontFamily: FONT.medium, fontSize: 14 }}>
        <Spinner label="Waiting" color={theme.primary} size={16} />
        {friendWaitLine(state.invite?.expiresAt, offsetMs)}
      </p>
      <SecondaryButton label="Cancel" onPress={onCancel} />
    </div>
  );
}

export function WaitingForHostView({ state, onLeave }: { state: DuelState; onLeave: () => void }) {
  const { theme } = useTheme();
  return (
    <div style={centred}>
      <Mascot size={96} mood="thinking" />
      <Title>You're in!</Title>
      <Text>{hostWaitLine(state)}</Text>
      <Spinner label="Waiting for the host" color={theme.primary} size={28} />
      <SecondaryButton label="Leave" onPress={onLeave} />
    </div>
  );
}

const RADAR_CYCLE_MS = 1800;

function Radar({ children }: { children: ReactNode }) {
  const { theme } = useTheme();
  const reducedMotion = useReducedMotion();
  const inner = useRef<HTMLSpanElement>(null);
  const outer = useRef<HTMLSpanElement>(null);
  useEffect(() => {
    if (reducedMotion) return undefined;
    const running = [inner.current, outer.current].flatMap((element, index) => {
      if (typeof element?.animate !== 'function') return [];
      return [
        element.animate([{ transform: 'scale(0.6)', opacity: 0.7 }, { transform: 'scale(1.5)', opacity: 0 }], {
          duration: RADAR_CYCLE_MS,
          delay: (index * RADAR_CYCLE_MS) / 2,
          iterations: Infinity,
          easing: 'ease-out',
        }),
      ];
    });
    return () => {
      for (const animation of running) animation.cancel();
    };
  }, [reducedMotion]);
  const ring: CSSProperties = { position: 'absolute', inset: 0, borderRadius: '50%', border: `3px solid ${theme.primary}`, opacity: reducedMotion ? 0.3 : 0 };
  return (
    <div data-testid="duel-radar" style={{ position: 'relative', width: 180, height: 180, display: 'flex', alignItems: 'center', justifyContent: 'center' }}>
      <span ref={inner} style={ring} />
      <span ref={outer} style={ring} />
      {children}
    </div>
  );
}

export function SearchingView({ state, online, onCancel }: { state: DuelState; online: number; onCancel: () => void }) {
  const texts = searchTexts(state, online);
  return (
    <div style={centred}>
      <Radar>
        <Mascot size={88} mood="thinking" />
      </Radar>
      <Title>{texts.title}</Title>
      <Text>{texts.text}</Text>
      <Text small>{texts.note}</Text>
      <SecondaryButton label="Cancel" onPress={onCancel} />
    </div>
  );
}

export function ExpiredView({ state, onRetry, onLobby }: { state: DuelState; onRetry: () => void; onLobby: () => void }) {
  const primary = usePrimaryButton();
  const texts = expiredTexts(state);
  return (
    <div style={centred}>
      <Mascot size={96} mood="encouraging" />
      <Title>{texts.title}</Title>
      <Text>{texts.text}</Text>
      <button type="button" onClick={onRetry} style={primary(false)}>
        {texts.action}
      </button>
      <LinkButton label="Pick another subject" onPress={onLobby} />
    </div>
  );
}

// ---- Result ----

function ResultSide({ name, label, colour, score, correct, rounds, winner }: { name: string | undefined; label: string; colour: string; score: number; correct: number; rounds: number; winner: boolean }) {
  const { theme } = useTheme();
  return (
    <div style={{ flex: 1, minWidth: 0, display: 'flex', flexDirection: 'column', alignItems: 'center', gap: 6, padding: 14, borderRadius: 14, background: theme.card, border: `1px solid ${theme.border}` }}>
      <Avatar name={name} colour={colour} />
      <span style={{ display: 'flex', alignItems: 'center', gap: 4, color: theme.text, fontFamily: FONT.semiBold, fontSize: 15, overflowWrap: 'anywhere' }}>
        {label}
        {winner && (
          <span role="img" aria-label="winner" style={{ display: 'inline-flex' }}>
            <Icon name="trophy" size={16} color="#F59E0B" />
          </span>
        )}
      </span>
      <span style={{ color: colour, fontFamily: FONT.bold, fontSize: 28 }}>{score}</span>
      <span style={{ color: theme.textSecondary, fontFamily: FONT.regular, fontSize: 13 }}>{`${String(correct)} of ${String(rounds)} right`}</span>
    </div>
  );
}

export function ResultView({ state, onPlayAgain, onDone }: { state: DuelState; onPlayAgain: () => void; onDone: () => void }) {
  const { theme } = useTheme();
  const primary = usePrimaryButton();
  const mascot = useRef<MascotHandle>(null);
  const won = state.result?.outcome === 'won';
  const lost = state.result?.outcome === 'lost';
  useEffect(() => {
    const timer = setTimeout(() => {
      if (won) mascot.current?.cheer();
      else mascot.current?.encourage();
    }, 400);
    return () => {
      clearTimeout(timer);
    };
  }, [won]);
  return (
    <div style={centred}>
      <Mascot ref={mascot} size={96} mood={won ? 'celebrating' : 'happy'} />
      <Title>{resultTitle(state)}</Title>
      <Text>{resultLine(state)}</Text>
      <div aria-label="Scores" role="group" style={{ display: 'flex', gap: 12, width: '100%' }}>
        <ResultSide name={state.me?.name ?? 'You'} label="You" colour={theme.primary} score={state.me?.score ?? 0} correct={state.me?.correct ?? 0} rounds={state.rounds} winner={won} />
        <ResultSide
          name={state.opponent?.name}
          label={opponentName(state)}
          colour={ORANGE}
          score={state.opponent?.score ?? 0}
          correct={state.opponent?.correct ?? 0}
          rounds={state.rounds}
          winner={lost}
        />
      </div>
      <button type="button" onClick={onPlayAgain} style={primary(false)}>
        Play again
      </button>
      <LinkButton label="Done" onPress={onDone} />
    </div>
  );
}

// ---- Match ----

function ScoreBar({ state }: { state: DuelState }) {
  const { theme } = useTheme();
  return (
    <div style={{ display: 'flex', alignItems: 'center', gap: 12, padding: '10px 14px', borderRadius: 14, background: theme.tint }}>
      <span aria-label={`You: ${String(state.me?.score ?? 0)} points`} style={{ flex: 1, display: 'flex', alignItems: 'center', gap: 8, color: theme.primary, fontFamily: FONT.bold, fontSize: 16 }}>
        You <span style={{ fontSize: 20 }}>{state.me?.score ?? 0}</span>
      </span>
      <span aria-label={`Question ${questionCounter(state)}`} style={{ color: theme.textSecondary, fontFamily: FONT.semiBold, fontSize: 14 }}>
        {questionCounter(state)}
      </span>
      <span
        aria-label={`${opponentName(state)}: ${String(state.opponent?.score ?? 0)} points`}
        style={{ flex: 1, minWidth: 0, display: 'flex', alignItems: 'center', justifyContent: 'flex-end', gap: 8, color: statusColours(theme).caution, fontFamily: FONT.bold, fontSize: 16 }}
      >
        <span style={{ overflow: 'hidden', textOverflow: 'ellipsis', whiteSpace: 'nowrap' }}>{opponentName(state)}</span>
        <span style={{ fontSize: 20 }}>{state.opponent?.score ?? 0}</span>
      </span>
    </div>
  );
}

function Intro({ state, now }: { state: DuelState; now: number }) {
  const { theme } = useTheme();
  return (
    <div style={{ display: 'flex', flexDirection: 'column', alignItems: 'center', gap: 18, padding: '24px 0' }}>
      <span style={{ color: theme.primary, fontFamily: FONT.bold, fontSize: 14, letterSpacing: 1.5 }}>{`${subjectName(state, 'Quiz').toUpperCase()} DUEL`}</span>
      <div style={{ display: 'flex', alignItems: 'center', gap: 20 }}>
        <span style={{ display: 'flex', flexDirection: 'column', alignItems: 'center', gap: 6, color: theme.text, fontFamily: FONT.semiBold }}>
          <Avatar name={state.me?.name} colour={theme.primary} size={60} />
          You
        </span>
        <span style={{ color: theme.textSecondary, fontFamily: FONT.bold, fontSize: 22 }}>VS</span>
        <span style={{ display: 'flex', flexDirection: 'column', alignItems: 'center', gap: 6, color: theme.text, fontFamily: FONT.semiBold }}>
          <Avatar name={state.opponent?.name} colour={ORANGE} size={60} />
          {opponentName(state)}
        </span>
      </div>
      <span aria-live="polite" aria-label="Starting in" style={{ color: theme.text, fontFamily: FONT.bold, fontSize: 64 }}>
        {startCountdown(state.round?.startsAt, now)}
      </span>
    </div>
  );
}

function BetweenRounds({ state, now }: { state: DuelState; now: number }) {
  const { theme } = useTheme();
  const last = state.last;
  if (!last) return null;
  return (
    <div style={{ display: 'flex', flexDirection: 'column', gap: 10 }}>
      <QuestionText content={last.question} textColor={theme.text} fontSize={17} />
      {last.options.map((option, index) => {
        const key = ANSWER_KEYS[index] ?? String(index);
        return <AnswerTile key={key} letter={keyLetter(key)} text={option.text} state={lastOptionLook(key, last)} disabled />;
      })}
      <Text>{pickLine('You', last.myKey, last.correctKey)}</Text>
      <Text>{pickLine(opponentName(state), last.opponentKey, last.correctKey)}</Text>
      <p aria-live="polite" style={{ margin: 0, color: theme.text, fontFamily: FONT.semiBold, fontSize: 16 }}>{`Next question in ${String(startCountdown(state.round?.startsAt, now))}…`}</p>
    </div>
  );
}

function RoundTimer({ index, endsAt, now, clock }: { index: number; endsAt: string | undefined; now: number; clock: () => number }) {
  const { theme } = useTheme();
  const fill = useRef<HTMLDivElement>(null);
  // The bar is laid out at its share still left when the round begins, then empties linearly.
  useLayoutEffect(() => {
    const element = fill.current;
    if (!element) return;
    const { remainingMs, startWidth } = roundTimer(endsAt, clock());
    element.style.transition = 'none';
    element.style.transform = `scaleX(${String(startWidth)})`;
    element.getBoundingClientRect();
    element.style.transition = `transform ${String(remainingMs)}ms linear`;
    element.style.transform = 'scaleX(0)';
  }, [index, endsAt, clock]);
  const seconds = secondsLeft(endsAt, now);
  const colour = isUrgent(seconds) ? statusColours(theme).danger : theme.primary;
  return (
    <div style={{ display: 'flex', alignItems: 'center', gap: 10 }}>
      <div style={{ flex: 1, height: 8, borderRadius: 4, overflow: 'hidden', background: theme.border }}>
        <div ref={fill} data-testid="duel-timer-fill" style={{ height: '100%', width: '100%', background: colour, transformOrigin: 'left center' }} />
      </div>
      <span aria-label="Seconds left" style={{ minWidth: 36, textAlign: 'right', color: colour, fontFamily: FONT.bold, fontSize: 16 }}>{`${String(seconds)}s`}</span>
    </div>
  );
}

interface MatchProps {
  state: DuelState;
  pending: PendingPick | null;
  /** The backend's time at this drawing, and its clock for what starts later. */
  now: number;
  clock: () => number;
  onAnswer: (key: string) => void;
}

function Question({ state, pending, now, clock, onAnswer }: MatchProps) {
  const { theme } = useTheme();
  const round = state.round;
  if (!round?.question) return null;
  const shown = shownKey(round, pending);
  const answer = round.myAnswer;
  return (
    <div style={{ display: 'flex', flexDirection: 'column', gap: 12 }}>
      <RoundTimer index={round.index} endsAt={round.endsAt} now={now} clock={clock} />
      <QuestionText content={round.question.question} textColor={theme.text} fontSize={17} />
      {round.question.options.slice(0, ANSWER_KEYS.length).map((option, index) => {
        const key = ANSWER_KEYS[index] ?? 'a';
        return (
          <AnswerTile
            key={`${String(round.index)}-${key}`}
            letter={keyLetter(key)}
            text={option.text}
            state={optionLook(key, round, pending)}
            disabled={shown !== null}
            onPress={() => {
              onAnswer(key);
            }}
          />
        );
      })}
      {answer && (
        <p role="status" style={{ margin: 0, color: answer.correct ? statusColours(theme).success : theme.textSecondary, fontFamily: FONT.bold, fontSize: 17 }}>
          {answer.correct ? `Right! +${String(answer.points)}` : 'Not this one'}
        </p>
      )}
      <Text small>{opponentLine(state, shown !== null)}</Text>
    </div>
  );
}

export function MatchView(props: MatchProps) {
  const { state, now } = props;
  const { theme } = useTheme();
  const phase = matchPhase(state, now);
  return (
    <div style={column}>
      <ScoreBar state={state} />
      {phase === 'intro' && <Intro state={state} now={now} />}
      {phase === 'between' && <BetweenRounds state={state} now={now} />}
      {phase === 'question' && <Question {...props} />}
      {phase === 'waiting' && (
        <div style={{ display: 'flex', flexDirection: 'column', alignItems: 'center', gap: 12, padding: 32 }}>
          <Spinner label="Here it comes" color={theme.primary} size={28} />
          <Text>Here it comes…</Text>
        </div>
      )}
    </div>
  );
}
