import type { CSSProperties } from 'react';
import { FONT } from '../../shell/theme/theme';
import { useTheme } from '../../shell/theme/ThemeContext';
import { AnswerTile } from '../../shell/widgets/AnswerTile';
import { Icon } from '../../shell/widgets/Icon';
import { QuestionText } from '../../shell/widgets/QuestionText';
import { Spinner } from '../../shell/widgets/Spinner';
import { difficultyOf } from '../gameServiceRules';
import { GameResultCard } from '../revision/GameResultCard';
import { letterAt } from '../revision/revisionRules';
import { ladderTexts, ladderTileStates } from './ladderRules';
import { type BrainLadderOptions, useBrainLadder } from './useBrainLadder';

export interface BrainLadderProps extends Partial<Pick<BrainLadderOptions, 'service' | 'random'>> {
  wins?: number;
  onExit: () => void;
  /** Called once for each round won. */
  onWin?: () => void;
}

/** The general-knowledge ladder: ten rungs from easy to hard, one help per round. */
export function BrainLadder({ wins = 0, onExit, onWin, service, random }: BrainLadderProps) {
  const { theme } = useTheme();
  const ladder = useBrainLadder({ wins, onWin, service, random });
  const { phase, question, questions, position, result } = ladder;

  if (phase === 'done' && result) {
    return <GameResultCard {...ladderTexts(result)} onAgain={ladder.load} onExit={onExit} />;
  }

  const paragraph: CSSProperties = { margin: 0, fontFamily: FONT.regular, fontSize: 15, lineHeight: 1.5, color: theme.textSecondary, textAlign: 'center' };
  const total = questions.length;
  const playing = phase === 'playing' && question !== undefined;
  const helpLabel = ladder.helpUsed ? 'Remove 2 used' : 'Use Remove 2, removes two wrong answers';

  return (
    <div style={{ display: 'flex', flexDirection: 'column', gap: 14, padding: 16 }}>
      <div style={{ display: 'flex', alignItems: 'center', gap: 12 }}>
        <button type="button" aria-label="Back to games" onClick={onExit} style={{ border: 'none', background: theme.tint, borderRadius: 20, width: 40, height: 40, display: 'flex', alignItems: 'center', justifyContent: 'center', cursor: 'pointer' }}>
          <Icon name="close" size={22} color={theme.text} />
        </button>
        <div style={{ flex: 1, minWidth: 0 }}>
          <p style={{ margin: 0, fontFamily: FONT.bold, fontSize: 17, color: theme.text }}>Brain Ladder</p>
          {playing && <p style={{ margin: 0, fontFamily: FONT.regular, fontSize: 13, color: theme.textSecondary }}>{`Question ${String(position + 1)} of ${String(total)}`}</p>}
        </div>
        {playing && (
          <button
            type="button"
            aria-label={helpLabel}
            disabled={!ladder.canHelp}
            onClick={ladder.removeTwo}
            style={{
              padding: '8px 14px',
              borderRadius: 999,
              border: `1.5px solid ${ladder.canHelp ? theme.primary : theme.border}`,
              background: 'transparent',
              color: ladder.canHelp ? theme.primary : theme.textSecondary,
              opacity: ladder.canHelp ? 1 : 0.55,
              fontFamily: FONT.semiBold,
              fontSize: 14,
              cursor: ladder.canHelp ? 'pointer' : 'default',
            }}
          >
            Remove 2
          </button>
        )}
      </div>
      {phase === 'loading' && (
        <div style={{ display: 'flex', justifyContent: 'center', padding: 32 }}>
          <Spinner label="Loading Brain Ladder" color={theme.primary} />
        </div>
      )}
      {phase === 'error' && (
        <div style={{ display: 'flex', flexDirection: 'column', alignItems: 'center', gap: 12, padding: 24 }}>
          <p style={paragraph}>The questions did not load. Check your connection and try again.</p>
          <button type="button" onClick={ladder.load} style={{ minHeight: 48, padding: '0 24px', border: 'none', borderRadius: 14, background: theme.primaryFill, color: '#FFFFFF', fontFamily: FONT.semiBold, fontSize: 16, cursor: 'pointer' }}>
            Try again
          </button>
        </div>
      )}
      {phase === 'empty' && <p style={{ ...paragraph, padding: 24 }}>No Brain Ladder questions have been added yet.</p>}
      {playing && (
        <>
          <div style={{ display: 'flex', gap: 4 }}>
            {questions.map((_, at) => (
              <span
                // One rung per position of the set.
                key={at}
                aria-label={`Rung ${String(at + 1)} of ${String(total)}`}
                role="img"
                style={{ flex: 1, height: 8, borderRadius: 4, background: at < position ? theme.primary : at === position ? theme.primaryLight : theme.border }}
              />
            ))}
          </div>
          <div style={{ display: 'flex', flexDirection: 'column', gap: 8, padding: 18, borderRadius: 18, background: theme.card, border: `1px solid ${theme.border}` }}>
            <p style={{ margin: 0, fontFamily: FONT.bold, fontSize: 12, letterSpacing: 1.2, color: theme.primary }}>{difficultyOf(question).toUpperCase()}</p>
            <QuestionText content={question.question} textColor={theme.text} fontSize={18} />
          </div>
          <div style={{ display: 'flex', flexDirection: 'column', gap: 10 }}>
            {ladderTileStates(question.options, question.answer, ladder.chosen, ladder.removed).map((state, at) => (
              <AnswerTile
                // Options are plain texts; their position is what they are.
                key={at}
                letter={letterAt(at)}
                text={question.options[at] ?? ''}
                state={state}
                onPress={() => {
                  ladder.answer(at);
                }}
              />
            ))}
          </div>
        </>
      )}
    </div>
  );
}
