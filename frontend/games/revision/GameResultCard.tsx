import type { CSSProperties } from 'react';
import { Mascot } from '../../shell/mascot/Mascot';
import { FONT } from '../../shell/theme/theme';
import { useTheme } from '../../shell/theme/ThemeContext';

export interface GameResultCardProps {
  eyebrow: string;
  headline: string;
  detail?: string;
  newBest?: boolean;
  previousBest?: number;
  good?: boolean;
  onAgain: () => void;
  onExit: () => void;
  practiseLabel?: string;
  onPractise?: () => void;
}

/** The mascot's mood for a result. */
export function resultMood(newBest: boolean, good: boolean): 'celebrating' | 'happy' | 'encouraging' {
  if (newBest) return 'celebrating';
  return good ? 'happy' : 'encouraging';
}

/** The line about the best: a badge text for a new best, else the best to beat (null for none). */
export function bestLine(newBest: boolean, previousBest: number): string | null {
  if (newBest) return previousBest > 0 ? `New best, up from ${String(previousBest)}` : 'Your first score to beat';
  return previousBest > 0 ? `Your best is ${String(previousBest)}.` : null;
}

/** The end of a round: the mascot, what happened, the best, and the ways on. */
export function GameResultCard({ eyebrow, headline, detail, newBest = false, previousBest = 0, good = false, onAgain, onExit, practiseLabel, onPractise }: GameResultCardProps) {
  const { theme } = useTheme();
  const best = bestLine(newBest, previousBest);
  const page: CSSProperties = { display: 'flex', flexDirection: 'column', justifyContent: 'center', minHeight: '100%', overflowY: 'auto', padding: 20, boxSizing: 'border-box' };
  const card: CSSProperties = {
    display: 'flex',
    flexDirection: 'column',
    alignItems: 'center',
    gap: 10,
    padding: 24,
    borderRadius: 24,
    background: theme.card,
    border: `1px solid ${theme.border}`,
    textAlign: 'center',
    margin: 'auto 0',
    // The eyebrow, headline and practise button name the subject, which may be one long word.
    overflowWrap: 'anywhere',
  };
  const button: CSSProperties = { width: '100%', minHeight: 48, borderRadius: 14, fontFamily: FONT.semiBold, fontSize: 16, cursor: 'pointer', overflowWrap: 'anywhere' };
  return (
    <div style={page}>
      <section style={card} aria-label={headline}>
        <Mascot size={86} mood={resultMood(newBest, good)} animate={false} />
        <p style={{ margin: 0, fontFamily: FONT.bold, fontSize: 12, letterSpacing: 1.2, color: theme.primary }}>{eyebrow}</p>
        <h2 style={{ margin: 0, fontFamily: FONT.bold, fontSize: 28, color: theme.text }}>{headline}</h2>
        {detail ? <p style={{ margin: 0, fontFamily: FONT.regular, fontSize: 15, lineHeight: 1.5, color: theme.textSecondary }}>{detail}</p> : null}
        {best !== null &&
          (newBest ? (
            <p role="status" style={{ margin: '4px 0 0', padding: '6px 14px', borderRadius: 999, background: '#FEF3C7', color: '#92400E', fontFamily: FONT.semiBold, fontSize: 14 }}>
              {best}
            </p>
          ) : (
            <p style={{ margin: '4px 0 0', fontFamily: FONT.medium, fontSize: 14, color: theme.textSecondary }}>{best}</p>
          ))}
        <div style={{ display: 'flex', flexDirection: 'column', gap: 10, width: '100%', marginTop: 12 }}>
          <button type="button" style={{ ...button, border: 'none', background: theme.primaryFill, color: '#FFFFFF' }} onClick={onAgain}>
            Play again
          </button>
          {onPractise && practiseLabel ? (
            <button type="button" style={{ ...button, border: `1.5px solid ${theme.primary}`, background: 'transparent', color: theme.primary }} onClick={onPractise}>
              {practiseLabel}
            </button>
          ) : null}
          <button type="button" style={{ ...button, border: 'none', background: 'transparent', color: theme.textSecondary, minHeight: 40 }} onClick={onExit}>
            Back to games
          </button>
        </div>
      </section>
    </div>
  );
}
