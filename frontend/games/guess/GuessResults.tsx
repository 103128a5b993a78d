import { type CSSProperties, useEffect, useRef, useState } from 'react';
import { Mascot } from '../../shell/mascot/Mascot';
import { FONT } from '../../shell/theme/theme';
import { useTheme } from '../../shell/theme/ThemeContext';
import { ConfettiBurst } from '../../shell/widgets/ConfettiBurst';
import { Icon } from '../../shell/widgets/Icon';
import { thousands } from '../../shell/words';
import { accentGradient, fastestText, type GuessAccent, type GuessGameKey, isNewBest, STAR_LINES } from './guessGames';
import { type GuessQuestion, type GuessResult, starsFor } from './guessRules';
import { haptic } from '../../shell/haptics';

export interface GuessResultsProps {
  game: GuessGameKey;
  title: string;
  result: GuessResult;
  previousBest?: number;
  accent: GuessAccent;
  onAgain: () => void;
  onChangeMode: () => void;
  onDone: () => void;
}

const GOLD = '#FACC15';
const STAR_DELAY_MS = 350;
const STAR_STEP_MS = 380;
const COUNT_DELAY_MS = 300;
const COUNT_MS = 1200;
const CELEBRATE_MS = 1490;

const canAnimate = (element: Element | null): element is Element => typeof element?.animate === 'function';

/** The points counting up from 0 after a short wait, easing out. */
function useCountFromZero(target: number): number {
  const [shown, setShown] = useState(0);
  useEffect(() => {
    let frame = 0;
    const wait = setTimeout(() => {
      let began: number | null = null;
      frame = requestAnimationFrame(function step(time) {
        began ??= time;
        const progress = Math.min(1, (time - began) / COUNT_MS);
        setShown(Math.round(target * (1 - (1 - progress) ** 3)));
        if (progress < 1) frame = requestAnimationFrame(step);
      });
    }, COUNT_DELAY_MS);
    return () => {
      clearTimeout(wait);
      cancelAnimationFrame(frame);
    };
  }, [target]);
  return shown;
}

/** The finished round: stars, points, the best, a few figures and the pictures to learn. */
export function GuessResults({ game, title, result, previousBest = 0, accent, onAgain, onChangeMode, onDone }: GuessResultsProps) {
  const { theme } = useTheme();
  const stars = starsFor(result.correct);
  const newBest = isNewBest(result.score, previousBest);
  const celebrate = newBest || stars >= 2;
  const [fire, setFire] = useState(0);
  const starRefs = useRef<(HTMLSpanElement | null)[]>([]);
  const ribbon = useRef<HTMLDivElement>(null);
  const points = useCountFromZero(result.score);

  useEffect(() => {
    const timers = [0, 1, 2].map((at) =>
      setTimeout(
        () => {
          const earned = at < stars;
          if (earned) haptic('medium');
          const star = starRefs.current[at] ?? null;
          if (!canAnimate(star)) return;
          const grown = at === 1 ? 1.25 : 1;
          star.animate(
            earned
              ? [
                  { transform: 'scale(0.4) rotate(-30deg)', opacity: 0.25 },
                  { transform: `scale(${String(grown * 1.15)}) rotate(4deg)`, opacity: 1, offset: 0.7 },
                  { transform: `scale(${String(grown)}) rotate(0deg)`, opacity: 1 },
                ]
              : [
                  { transform: 'scale(0.4) rotate(-30deg)', opacity: 0.25 },
                  { transform: 'scale(0.61) rotate(-19.5deg)', opacity: 0.35 },
                ],
            { duration: earned ? 420 : 250, easing: 'ease-out', fill: 'forwards' },
          );
        },
        STAR_DELAY_MS + STAR_STEP_MS * at,
      ),
    );
    if (celebrate) {
      timers.push(
        setTimeout(() => {
          setFire(1);
          haptic('success');
          if (canAnimate(ribbon.current)) {
            ribbon.current.animate([{ transform: 'scale(0.6)' }, { transform: 'scale(1.12)' }, { transform: 'scale(1)' }], { duration: 380, easing: 'ease-out' });
          }
        }, CELEBRATE_MS),
      );
    }
    return () => {
      for (const timer of timers) clearTimeout(timer);
    };
  }, [stars, celebrate]);

  const tile: CSSProperties = { flex: 1, padding: '12px 8px', borderRadius: 16, background: theme.card, border: `1px solid ${theme.border}`, textAlign: 'center' };
  const tileValue: CSSProperties = { display: 'flex', alignItems: 'center', justifyContent: 'center', gap: 4, fontFamily: FONT.bold, fontSize: 20, color: theme.text };
  const tileLabel: CSSProperties = { marginTop: 2, fontFamily: FONT.medium, fontSize: 12, color: theme.textSecondary };

  return (
    <div style={{ height: '100%', display: 'flex', flexDirection: 'column', background: theme.background, position: 'relative' }}>
      <div style={{ flex: 1, overflowY: 'auto' }}>
        <div style={{ maxWidth: 600, margin: '0 auto', padding: '16px 16px 24px', boxSizing: 'border-box' }}>
          <div style={{ padding: '22px 16px', borderRadius: 24, background: accentGradient(accent), color: '#FFFFFF', textAlign: 'center' }}>
            <div style={{ fontFamily: FONT.bold, fontSize: 14, letterSpacing: 1.2 }}>{title.toUpperCase()}</div>
            <div role="img" aria-label={`${String(stars)} of 3 stars`} style={{ display: 'flex', justifyContent: 'center', alignItems: 'flex-end', gap: 10, margin: '14px 0 6px' }}>
              {[0, 1, 2].map((at) => (
                <span
                  key={at}
                  ref={(element) => {
                    starRefs.current[at] = element;
                  }}
                  aria-hidden="true"
                  data-earned={at < stars}
                  style={{ display: 'inline-block', fontSize: at === 1 ? 64 : 50, lineHeight: 1, color: at < stars ? GOLD : 'rgba(255, 255, 255, 0.55)', opacity: 0.25, transform: 'scale(0.4) rotate(-30deg)' }}
                >
                  ★
                </span>
              ))}
            </div>
            <div aria-label={`${String(result.score)} points`} style={{ fontFamily: FONT.bold, fontSize: 44, lineHeight: 1.1 }}>
              <span aria-hidden="true">{thousands(points)}</span>
            </div>
            <div style={{ fontFamily: FONT.medium, fontSize: 14, opacity: 0.9 }}>points</div>
            {newBest ? (
              <div ref={ribbon} style={{ display: 'inline-flex', alignItems: 'center', gap: 6, marginTop: 10, padding: '5px 14px', borderRadius: 999, background: GOLD, color: '#713F12', fontFamily: FONT.bold, fontSize: 14 }}>
                <Icon name="trophy" size={16} color="#713F12" />
                New best!
              </div>
            ) : previousBest > 0 ? (
              <div style={{ marginTop: 10, fontFamily: FONT.medium, fontSize: 14, opacity: 0.9 }}>{`Your best: ${thousands(previousBest)}`}</div>
            ) : null}
          </div>

          <div style={{ display: 'flex', gap: 10, marginTop: 14 }}>
            <div style={tile}>
              <div style={tileValue}>
                <Icon name="checkmark-circle" size={20} color="#16A34A" />
                {`${String(result.correct)}/${String(result.total)}`}
              </div>
              <div style={tileLabel}>Right</div>
            </div>
            <div style={tile}>
              <div style={tileValue}>{`🔥 ${String(result.bestStreak)}`}</div>
              <div style={tileLabel}>Best streak</div>
            </div>
            <div style={tile}>
              <div style={tileValue}>
                <Icon name="flash-outline" size={20} color="#F59E0B" />
                {fastestText(result.fastest)}
              </div>
              <div style={tileLabel}>Fastest</div>
            </div>
          </div>

          <div style={{ display: 'flex', alignItems: 'center', gap: 12, marginTop: 16 }}>
            <Mascot size={52} mood={stars >= 2 ? 'celebrating' : 'encouraging'} animate={false} />
            <p style={{ margin: 0, fontFamily: FONT.medium, fontSize: 15, color: theme.text }}>{STAR_LINES[stars]}</p>
          </div>

          {result.missed.length > 0 ? (
            <div style={{ marginTop: 18 }}>
              <h3 style={{ margin: '0 0 8px', fontFamily: FONT.bold, fontSize: 17, color: theme.text }}>Learn these</h3>
              {result.missed.map((question, at) => (
                <MissedRow key={`${question.id}-${String(at)}`} game={game} question={question} />
              ))}
            </div>
          ) : (
            <p style={{ marginTop: 18, fontFamily: FONT.semiBold, fontSize: 15, color: theme.text, textAlign: 'center' }}>Not one missed. Perfect round!</p>
          )}
        </div>
      </div>

      <div style={{ borderTop: `1px solid ${theme.border}`, background: theme.card }}>
        <div style={{ maxWidth: 600, margin: '0 auto', padding: '12px 16px', boxSizing: 'border-box' }}>
          <button type="button" onClick={onAgain} style={{ ...footerButton, background: accent.strong, color: '#FFFFFF' }}>
            Play again
          </button>
          <div style={{ display: 'flex', gap: 10, marginTop: 10 }}>
            <button type="button" onClick={onChangeMode} style={{ ...footerButton, flex: 1, background: accent.soft, color: accent.ink }}>
              Change mode
            </button>
            <button type="button" onClick={onDone} style={{ ...footerButton, flex: 1, background: 'none', border: `1.5px solid ${theme.border}`, color: theme.text }}>
              Done
            </button>
          </div>
        </div>
      </div>

      <ConfettiBurst fire={fire} origin={{ x: '50%', y: '18%' }} count={40} spread={220} power={1.2} />
    </div>
  );
}

function MissedRow({ game, question }: { game: GuessGameKey; question: GuessQuestion }) {
  const { theme } = useTheme();
  const picture = question.clue === 'car' ? question.item.image : question.item.flag;
  const line = question.clue === 'car' ? `${question.item.make} · ${question.item.country}` : `Capital: ${question.item.capital} · ${question.item.region}`;
  return (
    <div style={{ display: 'flex', alignItems: 'center', gap: 12, padding: '8px 0', borderBottom: `1px solid ${theme.border}` }}>
      <div style={{ width: game === 'car' ? 60 : 48, height: 36, borderRadius: 6, overflow: 'hidden', flexShrink: 0, background: theme.border }}>
        {picture && <img src={picture.uri} alt="" style={{ width: '100%', height: '100%', objectFit: 'cover', display: 'block' }} />}
      </div>
      <div style={{ minWidth: 0 }}>
        <div style={{ fontFamily: FONT.semiBold, fontSize: 15, color: theme.text }}>{question.item.name}</div>
        <div style={{ fontFamily: FONT.regular, fontSize: 13, color: theme.textSecondary }}>{line}</div>
      </div>
    </div>
  );
}

const footerButton: CSSProperties = {
  display: 'block',
  width: '100%',
  padding: '13px 16px',
  border: 'none',
  borderRadius: 14,
  fontFamily: FONT.bold,
  fontSize: 15,
  cursor: 'pointer',
};
