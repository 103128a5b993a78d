import { type CSSProperties, useEffect, useRef, useState } from 'react';
import { ReportAiLink } from '../../shell/ai/ReportAiLink';
import { ReportAiSheet } from '../../shell/ai/ReportAiSheet';
import type { ScreenProps } from '../../shell/navigation/StackNavigator';
import { setBusy } from '../../shell/session/presence';
import { FONT } from '../../shell/theme/theme';
import { useTheme } from '../../shell/theme/ThemeContext';
import { useLatestRequest } from '../../shell/useLatestRequest';
import { AnswerTile } from '../../shell/widgets/AnswerTile';
import { Icon } from '../../shell/widgets/Icon';
import { QuestionText } from '../../shell/widgets/QuestionText';
import { ScreenHeader } from '../../shell/widgets/ScreenHeader';
import { Spinner } from '../../shell/widgets/Spinner';
import { type AiQuizRecord, quizRecord } from './aiQuizRecord';
import {
  currentQuestion,
  firstRound,
  guestNote,
  nextQuestion,
  optionLetter,
  pick,
  PLAYER_TEXTS,
  progressShare,
  reportContent,
  retryRound,
  type Round,
  shortfallNote,
  tileState,
  verdictText,
} from './aiQuizPlayerRules';
import { aiQuizService } from './aiQuizService';
import { ScoreReactionCard } from './ScoreReactionCard';

export interface AiQuizScreenProps extends ScreenProps<'AiQuiz' | 'GuestQuiz'> {
  service?: Pick<typeof aiQuizService, 'get' | 'saveResult'>;
  /** Orders a retry; a uniform random number in [0, 1). */
  random?: () => number;
  /** Marks the student busy while the player is open. */
  markBusy?: typeof setBusy;
}

type Loaded = { state: 'loading' } | { state: 'failed' } | { state: 'ready'; quiz: AiQuizRecord };

const GREEN = '#16A34A';

function initialLoad(given: unknown, guest: boolean, id: unknown): Loaded {
  if (given !== undefined && given !== null) {
    const quiz = quizRecord(given);
    return quiz ? { state: 'ready', quiz } : { state: 'failed' };
  }
  // Only a signed-in player fetches a kept quiz; a guest one has nothing to fetch.
  if (!guest && (typeof id === 'string' || typeof id === 'number') && String(id) !== '') return { state: 'loading' };
  return { state: 'ready', quiz: { id: '', title: '', questions: [] } };
}

/** One AI quiz, a question at a time, then the score with the mascot's reaction; also the guest sample's player. */
export function AiQuizScreen({ navigation, route, service = aiQuizService, random = Math.random, markBusy = setBusy }: AiQuizScreenProps) {
  const { theme } = useTheme();
  const params = route.params;
  const guest = route.name === 'GuestQuiz' || params?.guest === true;
  const [loaded, setLoaded] = useState<Loaded>(() => initialLoad(params?.quiz, guest, params?.id));
  const [round, setRound] = useState<Round | null>(() => (loaded.state === 'ready' ? firstRound(loaded.quiz) : null));
  const [reporting, setReporting] = useState(false);
  const run = useLatestRequest();
  // Each finished round is kept once, however often its button is pressed.
  const roundNumber = useRef(0);
  const savedRound = useRef(-1);

  useEffect(() => {
    markBusy('quiz', true);
    return () => {
      markBusy('quiz', false);
    };
  }, [markBusy]);

  const quizId = params?.id;
  const fetchNeeded = loaded.state === 'loading';
  useEffect(() => {
    if (!fetchNeeded || quizId === undefined) return;
    void run(
      () => service.get(quizId),
      (quiz) => {
        if (!quiz) {
          setLoaded({ state: 'failed' });
          return;
        }
        setLoaded({ state: 'ready', quiz });
        setRound((current) => current ?? firstRound(quiz));
      },
      (error: unknown) => {
        console.warn('[AiQuizScreen] Could not open the quiz:', error);
        setLoaded({ state: 'failed' });
      },
    );
  }, [fetchNeeded, quizId, run, service]);

  const goBack = () => {
    navigation.goBack();
  };
  const quiz = loaded.state === 'ready' ? loaded.quiz : null;
  const question = quiz && round ? currentQuestion(quiz, round) : null;

  const page: CSSProperties = { flex: 1, display: 'flex', flexDirection: 'column', minHeight: 0, background: theme.background, color: theme.text };
  const body: CSSProperties = { flex: 1, minHeight: 0, overflowY: 'auto', padding: 20, display: 'flex', flexDirection: 'column', gap: 14 };
  const mainButton: CSSProperties = {
    padding: '14px 18px',
    border: 'none',
    borderRadius: 14,
    background: theme.primaryFill,
    color: '#FFFFFF',
    fontFamily: FONT.semiBold,
    fontSize: 16,
    cursor: 'pointer',
  };
  const plainButton: CSSProperties = { ...mainButton, background: 'transparent', color: theme.primary, border: `1.5px solid ${theme.primary}` };
  const linkButton: CSSProperties = { ...mainButton, background: 'transparent', color: theme.textSecondary, padding: 8 };

  if (!quiz || !round || (!question && !round.finished)) {
    const message = loaded.state === 'failed' ? PLAYER_TEXTS.openFailed : loaded.state === 'ready' ? PLAYER_TEXTS.nothingToPlay : null;
    return (
      <div style={page}>
        <ScreenHeader title={PLAYER_TEXTS.loadingTitle} showBack onBack={goBack} />
        <div style={{ flex: 1, display: 'flex', flexDirection: 'column', alignItems: 'center', justifyContent: 'center', gap: 16, padding: 24, textAlign: 'center' }}>
          {message === null ? (
            <Spinner label="Opening your quiz" color={theme.primary} size={40} />
          ) : (
            <p style={{ margin: 0, maxWidth: 420, fontFamily: FONT.regular, fontSize: 16, lineHeight: 1.5, color: theme.textSecondary }}>{message}</p>
          )}
        </div>
      </div>
    );
  }

  const total = round.order.length;
  const restart = () => {
    roundNumber.current += 1;
    setRound(retryRound(round, random));
  };

  if (round.finished) {
    return (
      <div style={page}>
        <ScreenHeader title={quiz.title} showBack onBack={goBack} />
        <div style={body}>
          <ScoreReactionCard correct={round.score} total={total} subjectName={quiz.subject} />
          <p style={{ margin: 0, textAlign: 'center', fontFamily: FONT.semiBold, fontSize: 18 }}>{`${String(round.score)} of ${String(total)}`}</p>
          {guest ? (
            <>
              <p style={{ margin: 0, textAlign: 'center', fontFamily: FONT.regular, fontSize: 15, lineHeight: 1.5, color: theme.textSecondary }}>{PLAYER_TEXTS.guestPitch}</p>
              <button type="button" style={mainButton} onClick={() => { navigation.navigate('SignUp'); }}>
                {PLAYER_TEXTS.signUp}
              </button>
              <button type="button" style={plainButton} onClick={restart}>
                {PLAYER_TEXTS.guestRetry}
              </button>
              <button type="button" style={linkButton} onClick={goBack}>
                {PLAYER_TEXTS.otherSubject}
              </button>
            </>
          ) : (
            <>
              <button type="button" style={mainButton} onClick={restart}>
                {PLAYER_TEXTS.retry}
              </button>
              <button type="button" style={plainButton} onClick={() => { navigation.navigate('MakeQuiz'); }}>
                {PLAYER_TEXTS.makeAnother}
              </button>
              <button type="button" style={linkButton} onClick={goBack}>
                {PLAYER_TEXTS.done}
              </button>
            </>
          )}
        </div>
      </div>
    );
  }

  if (!question) return null;
  const picked = round.picked;
  const last = round.position >= total - 1;
  const share = progressShare(round.position, picked !== null, total);
  // Said once, before the first question: a quiz shorter than asked for is no fault of the player.
  const shortfall = round.position === 0 ? shortfallNote(quiz) : null;

  const finish = () => {
    setRound({ ...round, finished: true });
    if (guest || savedRound.current === roundNumber.current) return;
    savedRound.current = roundNumber.current;
    void service.saveResult(quiz.id, round.score);
  };

  return (
    <div style={page}>
      <ScreenHeader title={quiz.title} subtitle={`Question ${String(round.position + 1)} of ${String(total)}`} showBack onBack={goBack} />
      <div
        role="progressbar"
        aria-label="Questions answered"
        aria-valuemin={0}
        aria-valuemax={100}
        aria-valuenow={Math.round(share * 100)}
        style={{ height: 4, background: theme.border, flexShrink: 0 }}
      >
        <div style={{ width: `${String(share * 100)}%`, height: '100%', background: theme.primary, transition: 'width 200ms ease-out' }} />
      </div>
      <div style={body}>
        {shortfall !== null && (
          <p role="note" style={{ margin: 0, display: 'flex', alignItems: 'flex-start', gap: 10, padding: '12px 14px', borderRadius: 14, background: theme.tint, fontFamily: FONT.medium, fontSize: 14, lineHeight: 1.5, color: theme.text }}>
            <Icon name="information-circle-outline" size={20} color={theme.primary} />
            <span>{shortfall}</span>
          </p>
        )}
        <QuestionText content={question.question} fontSize={18} textColor={theme.text} />
        <div role="group" aria-label="Options" style={{ display: 'flex', flexDirection: 'column', gap: 10 }}>
          {question.options.map((option, index) => (
            <AnswerTile
              key={`${String(round.position)}-${String(index)}`}
              letter={optionLetter(index)}
              text={option}
              state={tileState(index, question.answer, picked)}
              disabled={picked !== null}
              onPress={() => {
                setRound((current) => (current ? pick(quiz, current, index) : current));
              }}
            />
          ))}
        </div>
        {picked !== null && (
          <>
            <div role="status" style={{ padding: 14, borderRadius: 14, background: theme.tint, display: 'flex', flexDirection: 'column', gap: 6 }}>
              <p style={{ margin: 0, fontFamily: FONT.bold, fontSize: 16, color: picked === question.answer ? GREEN : theme.text }}>{verdictText(question, picked)}</p>
              {question.explanation.trim() !== '' && <QuestionText content={question.explanation} fontSize={15} textColor={theme.textSecondary} />}
            </div>
            <button
              type="button"
              style={mainButton}
              onClick={
                last
                  ? finish
                  : () => {
                      setRound((current) => (current ? nextQuestion(current) : current));
                    }
              }
            >
              {last ? PLAYER_TEXTS.seeScore : PLAYER_TEXTS.next}
            </button>
          </>
        )}
        <p style={{ margin: 0, fontFamily: FONT.regular, fontSize: 13, lineHeight: 1.5, color: theme.textSecondary }}>{guest ? guestNote(question) : PLAYER_TEXTS.aiNote}</p>
        {!guest && (
          <div>
            <ReportAiLink
              color={theme.textSecondary}
              onPress={() => {
                setReporting(true);
              }}
            />
          </div>
        )}
      </div>
      {!guest && (
        <ReportAiSheet
          visible={reporting}
          report={{ kind: 'quiz', content: reportContent(question), prompt: quiz.title }}
          onClose={() => {
            setReporting(false);
          }}
        />
      )}
    </div>
  );
}
