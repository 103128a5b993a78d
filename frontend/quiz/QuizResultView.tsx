import { type CSSProperties, type ReactNode, useEffect, useLayoutEffect, useRef } from 'react';
import { Icon, type IconName } from '../shell/widgets/Icon';
import { Mascot } from '../shell/mascot/Mascot';
import { useReducedMotion } from '../shell/reducedMotion';
import { svgLib } from '../shell/widgets/svgLib';
import { useTheme } from '../shell/theme/ThemeContext';
import type { ThemePalette } from '../shell/theme/theme';
import { RESULT_GREEN, RESULT_RED, resultMood, resultSubtitle, rightLine, ringFraction, statTiles, subjectRowLook } from './mobileQuizRules';
import { TIME_UP_NOTE } from './quizRules';
import type { ResultSubjectRow, WeakTopic } from './types';

export interface QuizResultViewProps {
  finalScore: number;
  finalTotal: number;
  correct: number;
  /** Questions in the whole quiz. */
  total: number;
  answered: number;
  subjects: readonly ResultSubjectRow[];
  topics: readonly WeakTopic[];
  minutes?: number;
  /** "Mock exam" or "Practice". */
  modeLabel: string;
  /** The clock handed the paper in. */
  timeUp?: boolean;
  onReview: () => void;
  onHome: () => void;
}

const FONT = 'DMSans-Regular, system-ui, sans-serif';
const MEDIUM = 'DMSans-Medium, system-ui, sans-serif';
const SEMIBOLD = 'DMSans-SemiBold, system-ui, sans-serif';
const BOLD = 'DMSans-Bold, system-ui, sans-serif';
const RING = 168;
const ARC = 12;
/** The result's column in a window wider than a phone. */
const COLUMN = 640;

/** The narrow-window result: score ring, right/wrong/skipped, subjects and topics to revise. */
export function QuizResultView({ finalScore, finalTotal, correct, total, answered, subjects, topics, minutes = 0, modeLabel, timeUp = false, onReview, onHome }: QuizResultViewProps) {
  const { theme } = useTheme();
  const { headline, mood } = resultMood(finalScore, finalTotal);
  const subtitle = resultSubtitle(subjects.map((subject) => subject.name), modeLabel, minutes);
  const tiles = statTiles(correct, answered, total);
  const column: CSSProperties = { width: '100%', maxWidth: COLUMN, margin: '0 auto', boxSizing: 'border-box' };
  const card: CSSProperties = { marginTop: 14, padding: 16, borderRadius: 16, border: `1px solid ${theme.border}`, background: theme.card };
  const button: CSSProperties = { flex: 1, display: 'inline-flex', alignItems: 'center', justifyContent: 'center', gap: 8, height: 50, borderRadius: 14, fontFamily: SEMIBOLD, fontSize: 16, cursor: 'pointer' };

  return (
    <div style={{ display: 'flex', flexDirection: 'column', height: '100%', minHeight: 0, background: theme.background, color: theme.text, fontFamily: FONT }}>
      <div style={{ flex: 1, minHeight: 0, overflowY: 'auto' }}>
        <section aria-label="Your score" style={{ background: theme.primaryFill, color: '#FFFFFF', padding: '22px 20px 26px' }}>
          <div style={{ ...column, display: 'flex', flexDirection: 'column', alignItems: 'center' }}>
            <div style={{ display: 'flex', alignItems: 'center', gap: 14, alignSelf: 'stretch' }}>
              {/* Vale is drawn in the primary colour: a light disc keeps it apart from the band. */}
              <span style={{ display: 'flex', alignItems: 'center', justifyContent: 'center', width: 76, height: 76, flexShrink: 0, borderRadius: 38, background: '#FFFFFF' }}>
                <Mascot size={58} mood={mood} animate={false} />
              </span>
              <div style={{ flex: 1, minWidth: 0 }}>
                <h1 style={{ margin: 0, fontFamily: BOLD, fontSize: 22, lineHeight: 1.25 }}>{headline}</h1>
                {subtitle !== '' && <p style={{ margin: '3px 0 0', fontSize: 14, opacity: 0.9 }}>{subtitle}</p>}
              </div>
            </div>
            <ScoreRing fraction={ringFraction(finalScore, finalTotal)} finalScore={finalScore} finalTotal={finalTotal} />
            <p style={{ display: 'inline-flex', alignItems: 'center', gap: 6, margin: '18px 0 0', padding: '7px 14px', borderRadius: 18, background: 'rgba(255, 255, 255, 0.18)', fontFamily: MEDIUM, fontSize: 14 }}>
              <Icon name="checkmark-circle" size={17} color="#FFFFFF" />
              {rightLine(correct, total)}
            </p>
            {timeUp && (
              <p role="note" style={{ display: 'flex', alignItems: 'center', gap: 6, margin: '10px 0 0', fontFamily: MEDIUM, fontSize: 14, textAlign: 'center' }}>
                <Icon name="alarm" size={17} color="#FFFFFF" />
                {TIME_UP_NOTE}
              </p>
            )}
          </div>
        </section>

        <div style={{ ...column, padding: '16px 16px 24px' }}>
          <div style={{ display: 'flex', gap: 10 }}>
            <StatTile icon="checkmark" color={RESULT_GREEN} label="Right" value={tiles.right} theme={theme} />
            <StatTile icon="close" color={RESULT_RED} label="Wrong" value={tiles.wrong} theme={theme} />
            <StatTile icon="remove" color={theme.textSecondary} label="Skipped" value={tiles.skipped} theme={theme} />
          </div>

          {subjects.length > 0 && (
            <section aria-labelledby="mv-result-subjects" style={card}>
              <h2 id="mv-result-subjects" style={{ margin: '0 0 4px', fontFamily: BOLD, fontSize: 17 }}>By subject</h2>
              {subjects.map((subject, index) => {
                const look = subjectRowLook(subject);
                return (
                  <div key={`${subject.name}-${String(index)}`} data-part="subject-row" style={{ paddingTop: 12 }}>
                    <div style={{ display: 'flex', alignItems: 'baseline', gap: 10 }}>
                      <span style={{ flex: 1, minWidth: 0, overflow: 'hidden', textOverflow: 'ellipsis', whiteSpace: 'nowrap', fontFamily: SEMIBOLD, fontSize: 15 }}>{subject.name}</span>
                      <span style={{ flexShrink: 0, color: theme.textSecondary, fontSize: 14, whiteSpace: 'pre', fontVariantNumeric: 'tabular-nums' }}>{`${String(subject.correct)}/${String(subject.outOf)}  ·  ${String(look.percent)}%`}</span>
                    </div>
                    <div aria-hidden="true" style={{ height: 8, marginTop: 6, borderRadius: 4, background: theme.border, overflow: 'hidden' }}>
                      <div data-part="subject-bar" style={{ width: `${String(look.barWidth)}%`, height: '100%', borderRadius: 4, background: look.color }} />
                    </div>
                  </div>
                );
              })}
            </section>
          )}

          {topics.length > 0 && (
            <section aria-labelledby="mv-result-topics" style={card}>
              <h2 id="mv-result-topics" style={{ margin: '0 0 4px', fontFamily: BOLD, fontSize: 17 }}>Revise next</h2>
              {topics.map((topic, index) => (
                <div key={`${topic.subject}-${topic.topic}-${String(index)}`} style={{ display: 'flex', alignItems: 'center', gap: 10, paddingTop: 12 }}>
                  <span aria-hidden="true" style={{ width: 8, height: 8, flexShrink: 0, borderRadius: 4, background: RESULT_RED }} />
                  <span style={{ flex: 1, minWidth: 0, maxHeight: 44, overflow: 'hidden', fontSize: 15, lineHeight: '22px' }}>{`${topic.topic}  ·  ${topic.subject}`}</span>
                  <span style={{ flexShrink: 0, color: RESULT_RED, fontFamily: SEMIBOLD, fontSize: 14 }}>{`${String(topic.wrong)} wrong`}</span>
                </div>
              ))}
            </section>
          )}
        </div>
      </div>

      <div style={{ flexShrink: 0, borderTop: `1px solid ${theme.border}`, background: theme.card, padding: '12px 16px 16px' }}>
        <div style={{ ...column, display: 'flex', gap: 12 }}>
          <button type="button" onClick={onReview} style={{ ...button, border: `2px solid ${theme.primary}`, background: theme.card, color: theme.primary }}>
            <Icon name="reader-outline" size={20} />
            Review answers
          </button>
          <button type="button" onClick={onHome} style={{ ...button, border: 'none', background: theme.primaryFill, color: '#FFFFFF' }}>
            <Icon name="home" size={20} />
            Home
          </button>
        </div>
      </div>
    </div>
  );
}

function ScoreRing({ fraction, finalScore, finalTotal }: { fraction: number; finalScore: number; finalTotal: number }) {
  const radius = (RING - ARC) / 2;
  const circumference = 2 * Math.PI * radius;
  const track = 'rgba(255, 255, 255, 0.25)';
  const svg = svgLib;
  return (
    <div role="img" aria-label={`${String(finalScore)} out of ${String(finalTotal)}`} data-part="score-ring" style={{ position: 'relative', width: RING, height: RING, marginTop: 18 }}>
      {svg ? (
        <svg.Svg width={RING} height={RING} viewBox={`0 0 ${String(RING)} ${String(RING)}`} aria-hidden="true" style={{ display: 'block' }}>
          <svg.Circle cx={RING / 2} cy={RING / 2} r={radius} fill="none" stroke={track} strokeWidth={ARC} />
          <svg.Circle
            data-part="score-arc"
            cx={RING / 2}
            cy={RING / 2}
            r={radius}
            fill="none"
            stroke="#FFFFFF"
            strokeWidth={ARC}
            strokeLinecap={fraction > 0 ? 'round' : 'butt'}
            strokeDasharray={`${String(circumference * fraction)} ${String(circumference)}`}
            transform={`rotate(-90 ${String(RING / 2)} ${String(RING / 2)})`}
          />
        </svg.Svg>
      ) : (
        <div aria-hidden="true" style={{ width: RING, height: RING, boxSizing: 'border-box', borderRadius: RING / 2, border: `${String(ARC)}px solid ${track}` }} />
      )}
      <div aria-hidden="true" style={{ position: 'absolute', inset: 0, display: 'flex', flexDirection: 'column', alignItems: 'center', justifyContent: 'center' }}>
        <span data-part="final-score" style={{ fontFamily: BOLD, fontSize: 44, lineHeight: 1 }}>{finalScore}</span>
        <span style={{ marginTop: 4, fontSize: 14, opacity: 0.9 }}>{`out of ${String(finalTotal)}`}</span>
      </div>
    </div>
  );
}

function StatTile({ icon, color, label, value, theme }: { icon: IconName; color: string; label: string; value: number; theme: ThemePalette }) {
  return (
    <div role="group" aria-label={label} style={{ flex: 1, display: 'flex', flexDirection: 'column', alignItems: 'center', gap: 4, padding: '14px 8px', borderRadius: 16, border: `1px solid ${theme.border}`, background: theme.card }}>
      <span style={{ display: 'inline-flex', alignItems: 'center', justifyContent: 'center', width: 30, height: 30, borderRadius: 15, background: `${color}1A` }}>
        <Icon name={icon} size={18} color={color} />
      </span>
      <span data-part="stat-value" style={{ fontFamily: BOLD, fontSize: 22 }}>{value}</span>
      <span style={{ color: theme.textSecondary, fontSize: 13 }}>{label}</span>
    </div>
  );
}

export interface QuizResultModalProps {
  /** The modal's own close request: Escape. */
  onClose: () => void;
  children: ReactNode;
}

/** A full-screen modal that slides in from the bottom over the quiz. */
export function QuizResultModal({ onClose, children }: QuizResultModalProps) {
  const closeRef = useRef(onClose);
  useLayoutEffect(() => {
    closeRef.current = onClose;
  });
  const reducedMotion = useReducedMotion();
  const panel = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const element = panel.current;
    if (element && !reducedMotion && typeof element.animate === 'function') {
      element.animate([{ transform: 'translateY(100%)' }, { transform: 'translateY(0)' }], { duration: 280, easing: 'cubic-bezier(0.2, 0.8, 0.2, 1)' });
    }
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Escape') return;
      event.preventDefault();
      closeRef.current();
    };
    window.addEventListener('keydown', onKey);
    return () => {
      window.removeEventListener('keydown', onKey);
    };
    // The slide plays once, when the modal opens.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);
  return (
    <div ref={panel} role="dialog" aria-modal="true" aria-label="Your result" style={{ position: 'fixed', inset: 0, zIndex: 1100, display: 'flex', flexDirection: 'column' }}>
      {children}
    </div>
  );
}
