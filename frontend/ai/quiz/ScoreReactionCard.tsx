import { type CSSProperties, useEffect, useRef } from 'react';
import { Mascot, type MascotHandle } from '../../shell/mascot/Mascot';
import { FONT } from '../../shell/theme/theme';
import { useTheme } from '../../shell/theme/ThemeContext';
import { bandForScore, scorePercent } from './aiQuizPlayerRules';

export interface ScoreReactionCardProps {
  correct?: number;
  total?: number;
  subjectName?: string;
  style?: CSSProperties;
}

export const GESTURE_DELAY_MS = 260;
const TEXT_DELAY_MS = 520;
const TEXT_FADE_MS = 420;

/** The mascot's reaction to a score: a band by the percent right, its mood, move, title and line. */
export function ScoreReactionCard({ correct = 0, total = 0, subjectName, style }: ScoreReactionCardProps) {
  const { theme } = useTheme();
  const band = bandForScore(scorePercent(correct, total));
  const mascot = useRef<MascotHandle>(null);
  const words = useRef<HTMLDivElement>(null);
  const { gesture } = band;

  useEffect(() => {
    if (gesture === null) return undefined;
    const timer = setTimeout(() => {
      mascot.current?.[gesture]();
    }, GESTURE_DELAY_MS);
    return () => {
      clearTimeout(timer);
    };
  }, [gesture]);

  useEffect(() => {
    const element = words.current;
    // jsdom has no Web Animations; the words then simply stand in place.
    if (!element || typeof element.animate !== 'function') return undefined;
    const rise = element.animate(
      [
        { opacity: 0, transform: 'translateY(14px)' },
        { opacity: 1, transform: 'translateY(0)' },
      ],
      { duration: TEXT_FADE_MS, delay: TEXT_DELAY_MS, easing: 'cubic-bezier(0.33, 1, 0.68, 1)', fill: 'backwards' },
    );
    return () => {
      rise.cancel();
    };
  }, []);

  const card: CSSProperties = {
    display: 'flex',
    flexDirection: 'column',
    alignItems: 'center',
    gap: 12,
    padding: 20,
    borderRadius: 20,
    background: theme.card,
    border: `1px solid ${theme.border}`,
    textAlign: 'center',
    ...style,
  };
  return (
    <section style={card} aria-label="Your score" data-band={band.min}>
      <Mascot ref={mascot} size={140} mood={band.mood} animate />
      <div ref={words} style={{ display: 'flex', flexDirection: 'column', gap: 6 }}>
        <h2 style={{ margin: 0, fontFamily: FONT.bold, fontSize: 22, color: theme.text }}>{band.title}</h2>
        <p style={{ margin: 0, fontFamily: FONT.regular, fontSize: 15, lineHeight: 1.5, color: theme.textSecondary }}>
          {`${String(correct)} of ${String(total)}${band.rest}`}
        </p>
        {subjectName ? <p style={{ margin: 0, fontFamily: FONT.medium, fontSize: 13, color: theme.primary }}>{subjectName}</p> : null}
      </div>
    </section>
  );
}
