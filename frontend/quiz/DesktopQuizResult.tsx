import { type CSSProperties, useEffect, useState } from 'react';
import { type AdmissionService, admissionService } from '../admission/admissionService';
import { Icon } from '../shell/widgets/Icon';
import { errorText } from '../shell/json';
import { useTheme } from '../shell/theme/ThemeContext';
import { type CutoffMark, CUTOFF_PAPER_TOTAL, cutoffFromAnswer, pageBackground, resultHeadline } from './desktopQuizRules';
import { TIME_UP_NOTE } from './quizRules';
import type { ResultSubjectRow, WeakTopic } from './types';

export type CutoffLookup = Pick<AdmissionService, 'loadGoal' | 'getCutoff'>;

export interface DesktopQuizResultProps {
  finalScore: number;
  finalTotal: number;
  subjects: readonly ResultSubjectRow[];
  topics: readonly WeakTopic[];
  totalQuestions: number;
  correct: number;
  minutes: number;
  /** The clock handed the paper in. */
  timeUp?: boolean;
  onReview: () => void;
  onHome: () => void;
  admission?: CutoffLookup;
}

/**
 * The cut-off of the student's admission target, for a four-subject paper only (the cut-off is
 * on the same 400-mark scale); null until known, and whenever there is none.
 */
export function useCutoffComparison(finalTotal: number, admission: CutoffLookup): CutoffMark | null {
  const [found, setFound] = useState<{ total: number; cutoff: CutoffMark } | null>(null);
  useEffect(() => {
    if (finalTotal !== CUTOFF_PAPER_TOTAL) return undefined;
    const view = { open: true };
    void (async () => {
      try {
        const goal = await admission.loadGoal();
        if (goal.universityId === null || goal.courseId === null) return;
        const answer = await admission.getCutoff({ universityId: goal.universityId, courseId: goal.courseId });
        const cutoff = cutoffFromAnswer(answer, goal.courseName);
        if (view.open && cutoff) setFound({ total: finalTotal, cutoff });
      } catch (error) {
        console.warn('[DesktopQuizResult] Could not look up the cut-off:', errorText(error));
      }
    })();
    return () => {
      view.open = false;
    };
  }, [admission, finalTotal]);
  return found !== null && found.total === finalTotal ? found.cutoff : null;
}

const FONT = 'DMSans-Regular, system-ui, sans-serif';
const SEMIBOLD = 'DMSans-SemiBold, system-ui, sans-serif';
const BOLD = 'DMSans-Bold, system-ui, sans-serif';

export function DesktopQuizResult({ finalScore, finalTotal, subjects, topics, totalQuestions, correct, minutes, timeUp = false, onReview, onHome, admission = admissionService }: DesktopQuizResultProps) {
  const { theme } = useTheme();
  const cutoff = useCutoffComparison(finalTotal, admission);
  const { headline, line } = resultHeadline({ finalScore, finalTotal, cutoff, correct, totalQuestions, minutes });
  const card: CSSProperties = { background: theme.card, border: `1px solid ${theme.border}`, borderRadius: 16, padding: 20, boxSizing: 'border-box' };
  const button: CSSProperties = { padding: '12px 20px', borderRadius: 12, fontFamily: SEMIBOLD, fontSize: 15, cursor: 'pointer' };

  return (
    <div style={{ flex: 1, height: '100%', minHeight: 0, background: pageBackground(theme), color: theme.text, fontFamily: FONT, overflowY: 'auto' }}>
      <main style={{ maxWidth: 960, margin: '0 auto', padding: '32px 24px' }}>
        <section aria-label="Your score" style={{ ...card, padding: 28 }}>
          <p style={{ margin: 0, display: 'flex', alignItems: 'baseline', gap: 8 }}>
            <span data-part="final-score" style={{ fontFamily: BOLD, fontSize: 56, lineHeight: 1 }}>{finalScore}</span>
            <span style={{ color: theme.textSecondary, fontSize: 22 }}>{`/ ${String(finalTotal)}`}</span>
          </p>
          <h1 style={{ margin: '14px 0 4px', fontFamily: BOLD, fontSize: 24 }}>{headline}</h1>
          <p style={{ margin: 0, color: theme.textSecondary, fontSize: 15 }}>{line}</p>
          {timeUp && (
            <p role="note" style={{ display: 'flex', alignItems: 'center', gap: 8, margin: '12px 0 0', color: theme.text, fontFamily: SEMIBOLD, fontSize: 14 }}>
              <Icon name="alarm" size={18} color={theme.textSecondary} />
              {TIME_UP_NOTE}
            </p>
          )}
          <div style={{ display: 'flex', gap: 10, marginTop: 20 }}>
            <button type="button" onClick={onReview} style={{ ...button, border: 'none', background: theme.primaryFill, color: '#FFFFFF' }}>
              Review my answers
            </button>
            <button type="button" onClick={onHome} style={{ ...button, border: `1px solid ${theme.border}`, background: theme.card, color: theme.text }}>
              Back to Home
            </button>
          </div>
        </section>

        <h2 style={{ margin: '28px 0 12px', fontFamily: BOLD, fontSize: 18 }}>By subject</h2>
        <div style={{ display: 'flex', flexWrap: 'wrap', gap: 14 }}>
          {subjects.map((subject, index) => (
            <article key={`${subject.name}-${String(index)}`} aria-label={subject.name} style={{ ...card, flex: '1 1 220px', minWidth: 220 }}>
              <p style={{ margin: 0, fontFamily: SEMIBOLD, fontSize: 15 }}>{subject.name}</p>
              <p style={{ margin: '6px 0 8px', fontFamily: BOLD, fontSize: 26 }}>
                {subject.score}
                <span style={{ color: theme.textSecondary, fontFamily: FONT, fontSize: 15 }}> / 100</span>
              </p>
              <div aria-hidden="true" style={{ height: 8, borderRadius: 4, background: theme.tint, overflow: 'hidden' }}>
                <div style={{ width: `${String(Math.max(0, Math.min(100, subject.score)))}%`, height: '100%', background: theme.primary }} />
              </div>
              <p style={{ margin: '8px 0 0', color: theme.textSecondary, fontSize: 13 }}>{`${String(subject.correct)} of ${String(subject.outOf)} right`}</p>
            </article>
          ))}
        </div>

        {topics.length > 0 && (
          <section aria-label="Where you lost the most marks" style={{ ...card, marginTop: 20 }}>
            <h2 style={{ margin: '0 0 10px', fontFamily: BOLD, fontSize: 17 }}>Where you lost the most marks</h2>
            {topics.map((topic) => (
              <div key={`${topic.subject}-${topic.topic}`} style={{ padding: '8px 0', borderTop: `1px solid ${theme.border}` }}>
                <p style={{ margin: 0, fontFamily: SEMIBOLD, fontSize: 15 }}>{topic.topic}</p>
                <p style={{ margin: '2px 0 0', color: theme.textSecondary, fontSize: 13 }}>{`${topic.subject} · ${String(topic.total - topic.wrong)} of ${String(topic.total)} right`}</p>
              </div>
            ))}
          </section>
        )}

        <p style={{ display: 'flex', alignItems: 'center', gap: 8, margin: '20px 4px 0', color: theme.textSecondary, fontSize: 13 }}>
          <Icon name="information-circle" size={18} color={theme.textSecondary} />
          Each subject is marked out of 100, as JAMB does: the share you got right, times 100.
        </p>
      </main>
    </div>
  );
}
