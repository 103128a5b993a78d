import type { CSSProperties } from 'react';
import { Mascot } from '../../shell/mascot/Mascot';
import type { Subject } from '../../shell/subjects';
import { FONT } from '../../shell/theme/theme';
import { useTheme } from '../../shell/theme/ThemeContext';
import { AnswerTile } from '../../shell/widgets/AnswerTile';
import { Icon } from '../../shell/widgets/Icon';
import { QuestionText } from '../../shell/widgets/QuestionText';
import { Spinner } from '../../shell/widgets/Spinner';
import { isRecord } from '../../shell/json';
import type { gameService } from '../gameService';
import { GameResultCard } from './GameResultCard';
import {
  CLOCK_WARNING_MS,
  REVISION_GAMES,
  type RevisionGameType,
  WARNING_COLOR,
  answerLine,
  clockLabel,
  clockShare,
  clockText,
  letterAt,
  resultTexts,
  rightPosition,
  survivalLine,
  tileStates,
} from './revisionRules';
import { useRevisionRound } from './useRevisionRound';

export interface RevisionRoundProps {
  gameType: RevisionGameType;
  subject: Pick<Subject, 'id' | 'name'>;
  best?: number;
  onExit: () => void;
  onNewBest?: (score: number) => void;
  onPractise?: (subject: Pick<Subject, 'id' | 'name'>) => void;
  service?: Pick<typeof gameService, 'getBankRound' | 'recordResult'>;
  now?: () => number;
}

const oneLine: CSSProperties = { margin: 0, overflow: 'hidden', textOverflow: 'ellipsis', whiteSpace: 'nowrap' };

const optionText = (option: unknown): string => (isRecord(option) && typeof option.text === 'string' ? option.text : typeof option === 'string' ? option : '');

/** Beat the Clock or Survival on one subject's bank questions, from the intro to the result card. */
export function RevisionRound({ gameType, subject, best = 0, onExit, onNewBest, onPractise, service, now }: RevisionRoundProps) {
  const { theme } = useTheme();
  const round = useRevisionRound({ game: gameType, subject, best, onNewBest, service, now });
  const game = REVISION_GAMES[gameType];
  const { phase, result } = round;

  const closeButton = (label: string, onPress: () => void) => (
    <button type="button" aria-label={label} onClick={onPress} style={{ border: 'none', background: theme.tint, borderRadius: 20, width: 40, height: 40, display: 'flex', alignItems: 'center', justifyContent: 'center', cursor: 'pointer' }}>
      <Icon name="close" size={22} color={theme.text} />
    </button>
  );
  const primary: CSSProperties = { minHeight: 48, padding: '0 24px', border: 'none', borderRadius: 14, background: theme.primaryFill, color: '#FFFFFF', fontFamily: FONT.semiBold, fontSize: 16, cursor: 'pointer' };
  // Subject names come from the backend: a long one without spaces breaks rather than widening the screen.
  const paragraph: CSSProperties = { margin: 0, minWidth: 0, maxWidth: '100%', fontFamily: FONT.regular, fontSize: 15, lineHeight: 1.5, color: theme.textSecondary, overflowWrap: 'anywhere' };

  if (phase === 'done' && result) {
    const texts = resultTexts(gameType, subject.name, result);
    return (
      <GameResultCard
        {...texts}
        onAgain={round.load}
        onExit={onExit}
        onPractise={onPractise ? () => { onPractise(subject); } : undefined}
      />
    );
  }

  if (phase !== 'playing') {
    return (
      <div style={{ display: 'flex', flexDirection: 'column', alignItems: 'center', gap: 12, padding: 20, textAlign: 'center' }}>
        <div style={{ alignSelf: 'flex-start' }}>{closeButton('Back to games', onExit)}</div>
        <Icon name={game.icon} size={48} color={theme.primary} />
        <p style={{ margin: 0, maxWidth: '100%', fontFamily: FONT.bold, fontSize: 12, letterSpacing: 1.2, color: theme.primary, overflowWrap: 'anywhere' }}>{subject.name.toUpperCase()}</p>
        <h2 style={{ margin: 0, fontFamily: FONT.bold, fontSize: 26, color: theme.text }}>{game.title}</h2>
        <p style={paragraph}>{game.rule}</p>
        {best > 0 && <p style={{ ...paragraph, fontFamily: FONT.medium, color: theme.text }}>{`Your best: ${String(best)}`}</p>}
        {phase === 'loading' && (
          <div style={{ display: 'flex', alignItems: 'center', gap: 10, maxWidth: '100%' }}>
            <Spinner label={`Getting ${subject.name} questions`} color={theme.primary} />
            <p style={paragraph}>{`Getting ${subject.name} questions…`}</p>
          </div>
        )}
        {phase === 'error' && (
          <>
            <p style={paragraph}>The questions did not load. Check your connection and try again.</p>
            <button type="button" style={primary} onClick={round.load}>
              Try again
            </button>
          </>
        )}
        {phase === 'empty' && (
          <>
            <Mascot size={64} mood="thinking" animate={false} />
            <p style={paragraph}>{`There are no ${subject.name} questions that fit a quick round yet. Try another subject.`}</p>
            <button type="button" style={{ ...primary, background: 'transparent', color: theme.primary, border: `1.5px solid ${theme.primary}` }} onClick={onExit}>
              Pick another subject
            </button>
          </>
        )}
        {phase === 'ready' && (
          <button type="button" style={primary} onClick={round.start}>
            {game.startLabel}
          </button>
        )}
      </div>
    );
  }

  const question = round.questions[round.position];
  const options = Array.isArray(question?.options) ? question.options : [];
  const right = question ? rightPosition(question.correctOption) : -1;
  const states = tileStates(options.length, right, round.chosen);
  const warning = round.leftMs <= CLOCK_WARNING_MS;
  const wrongChosen = round.chosen !== null && round.chosen !== right;

  return (
    <div style={{ display: 'flex', flexDirection: 'column', gap: 14, padding: 16 }}>
      <div style={{ display: 'flex', alignItems: 'center', gap: 12 }}>
        {closeButton('End the round', () => {
          if (round.close() === 'leave') onExit();
        })}
        <div style={{ flex: 1, minWidth: 0 }}>
          <p style={{ margin: 0, fontFamily: FONT.bold, fontSize: 17, color: theme.text }}>{game.title}</p>
          <p style={{ ...oneLine, fontFamily: FONT.regular, fontSize: 13, color: theme.textSecondary }}>{subject.name}</p>
        </div>
        <div aria-label={`Score ${String(round.tally.right)}`} style={{ display: 'flex', alignItems: 'center', gap: 6, padding: '6px 12px', borderRadius: 999, background: theme.tint }}>
          <Icon name={game.scoreIcon} size={18} color={theme.primary} />
          <span style={{ fontFamily: FONT.bold, fontSize: 16, color: theme.text }}>{round.tally.right}</span>
        </div>
      </div>
      {gameType === 'beat-the-clock' ? (
        <div style={{ display: 'flex', alignItems: 'center', gap: 10 }}>
          <div style={{ flex: 1, height: 8, borderRadius: 4, background: theme.border, overflow: 'hidden' }}>
            <div style={{ width: `${String(clockShare(round.leftMs) * 100)}%`, height: '100%', background: warning ? WARNING_COLOR : theme.primary }} />
          </div>
          <span aria-label={clockLabel(round.leftMs)} style={{ fontFamily: FONT.bold, fontSize: 15, color: warning ? WARNING_COLOR : theme.text, fontVariantNumeric: 'tabular-nums' }}>
            {clockText(round.leftMs)}
          </span>
        </div>
      ) : (
        <p style={{ margin: 0, fontFamily: FONT.medium, fontSize: 14, color: theme.textSecondary, whiteSpace: 'pre' }}>{survivalLine(best, round.tally.right, round.position)}</p>
      )}
      <div style={{ padding: 18, borderRadius: 18, background: theme.card, border: `1px solid ${theme.border}` }}>
        <QuestionText content={question?.question} textColor={theme.text} fontSize={17} />
      </div>
      <div style={{ display: 'flex', flexDirection: 'column', gap: 10 }}>
        {options.map((option, at) => (
          <AnswerTile
            // Options have no ids of their own; their position is what they are.
            key={at}
            letter={letterAt(at)}
            text={optionText(option)}
            state={states[at]}
            onPress={() => {
              round.answer(at);
            }}
          />
        ))}
      </div>
      {wrongChosen && right >= 0 && <p style={{ margin: 0, fontFamily: FONT.medium, fontSize: 14, color: theme.text }}>{answerLine(gameType, right)}</p>}
    </div>
  );
}
