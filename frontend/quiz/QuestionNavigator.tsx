import { type CSSProperties, memo, useEffect, useRef, useState } from 'react';
import { BottomSheet } from '../shell/widgets/BottomSheet';
import { Icon } from '../shell/widgets/Icon';
import { ScrollRow } from '../shell/widgets/ScrollRow';
import { useReducedMotion } from '../shell/reducedMotion';
import type { ThemePalette } from '../shell/theme/theme';
import { blockLabel, blockLook, FLAG_DOT, gridSheetLines, stripOffset } from './mobileQuizRules';
import type { QuizQuestion, QuizSubjectSummary } from './types';

export interface QuestionNavigatorProps {
  /** The current subject's questions. */
  questions: readonly QuizQuestion[];
  currentIndex: number;
  /** The current subject's answers: question index → chosen option index. */
  answers: Readonly<Record<string, number>>;
  isFlagged: (question: QuizQuestion) => boolean;
  onSelect: (index: number) => void;
  onPrev: () => void;
  onNext: () => void;
  nextLabel?: string;
  /** Opens the submit confirmation; without it the sheet offers no submission (a submitted quiz). */
  onSubmit?: () => void;
  subjectSummary: readonly QuizSubjectSummary[];
  theme: ThemePalette;
  /** The width the bar's rows keep to in a wide window, in line with the question above. */
  columnWidth?: number;
}

const MEDIUM = 'DMSans-Medium, system-ui, sans-serif';
const SEMIBOLD = 'DMSans-SemiBold, system-ui, sans-serif';
const BOLD = 'DMSans-Bold, system-ui, sans-serif';
const AMBER = '#D97706';
const GREEN = '#16A34A';

/** The bar under the narrow quiz: the numbered strip, Prev and Next, and the sheet of all questions. */
export function QuestionNavigator({ questions, currentIndex, answers, isFlagged, onSelect, onPrev, onNext, nextLabel = 'Next', onSubmit, subjectSummary, theme, columnWidth }: QuestionNavigatorProps) {
  const [sheetOpen, setSheetOpen] = useState(false);
  const strip = useRef<HTMLDivElement>(null);
  const reducedMotion = useReducedMotion();

  useEffect(() => {
    const element = strip.current;
    if (!element) return;
    const left = stripOffset(currentIndex);
    if (typeof element.scrollTo === 'function') element.scrollTo({ left, behavior: reducedMotion ? 'auto' : 'smooth' });
    else element.scrollLeft = left;
    // Only a move scrolls the strip; the student may have scrolled it by hand meanwhile.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [currentIndex]);

  if (questions.length === 0) return null;

  const answered = (index: number) => answers[String(index)] !== undefined;
  const flaggedCount = questions.filter((question) => isFlagged(question)).length;
  const answeredHere = questions.filter((_question, index) => answered(index)).length;
  const firstQuestion = currentIndex <= 0;
  const position = `${String(currentIndex + 1)} / ${String(questions.length)}`;

  const control: CSSProperties = { display: 'inline-flex', alignItems: 'center', justifyContent: 'center', gap: 6, height: 44, padding: '0 14px', borderRadius: 12, fontFamily: SEMIBOLD, fontSize: 15, cursor: 'pointer', boxSizing: 'border-box' };

  return (
    <nav aria-label="Question navigator" style={{ flexShrink: 0, background: theme.card, borderTop: `1px solid ${theme.border}`, boxShadow: '0 -4px 16px rgba(15, 23, 42, 0.06)' }}>
      <div style={{ maxWidth: columnWidth, margin: '0 auto' }}>
        <ScrollRow ref={strip} role="group" aria-label="Questions" style={{ gap: 8, padding: '12px 16px 4px', scrollbarWidth: 'none' }}>
          {questions.map((question, index) => (
            <Block key={index} index={index} size={40} answered={answered(index)} current={index === currentIndex} flagged={isFlagged(question)} theme={theme} onPress={onSelect} />
          ))}
        </ScrollRow>
        <div style={{ display: 'flex', alignItems: 'center', gap: 10, padding: '8px 16px 12px' }}>
          <button
            type="button"
            aria-label="Previous question"
            onClick={onPrev}
            disabled={firstQuestion}
            style={{ ...control, border: `1px solid ${theme.border}`, background: theme.card, color: theme.text, opacity: firstQuestion ? 0.4 : 1, cursor: firstQuestion ? 'default' : 'pointer' }}
          >
            <Icon name="chevron-back" size={18} />
            Prev
          </button>
          <button
            type="button"
            aria-label={`Question ${String(currentIndex + 1)} of ${String(questions.length)}. Open the question grid`}
            onClick={() => { setSheetOpen(true); }}
            style={{ ...control, flex: 1, border: 'none', background: theme.tint, color: theme.text, fontFamily: MEDIUM }}
          >
            <Icon name="grid-outline" size={18} color={theme.primary} />
            <span style={{ fontVariantNumeric: 'tabular-nums' }}>{position}</span>
            {flaggedCount > 0 && (
              <span data-part="flag-badge" style={{ display: 'inline-flex', alignItems: 'center', gap: 3, padding: '2px 7px', borderRadius: 10, background: '#FEF3C7', color: '#B45309', fontFamily: SEMIBOLD, fontSize: 12 }}>
                <Icon name="flag" size={12} color={AMBER} />
                {flaggedCount}
              </span>
            )}
          </button>
          <button type="button" onClick={onNext} style={{ ...control, minWidth: 96, border: 'none', background: theme.primaryFill, color: '#FFFFFF' }}>
            {nextLabel}
            <Icon name="chevron-forward" size={18} />
          </button>
        </div>
      </div>
      {sheetOpen && (
        <GridSheet
          questions={questions}
          currentIndex={currentIndex}
          answered={answered}
          answeredHere={answeredHere}
          flaggedCount={flaggedCount}
          isFlagged={isFlagged}
          subjectSummary={subjectSummary}
          theme={theme}
          onClose={() => { setSheetOpen(false); }}
          onSelect={(index) => {
            setSheetOpen(false);
            onSelect(index);
          }}
          onSubmit={
            onSubmit &&
            (() => {
              setSheetOpen(false);
              onSubmit();
            })
          }
        />
      )}
    </nav>
  );
}

interface GridSheetProps {
  questions: readonly QuizQuestion[];
  currentIndex: number;
  answered: (index: number) => boolean;
  answeredHere: number;
  flaggedCount: number;
  isFlagged: (question: QuizQuestion) => boolean;
  subjectSummary: readonly QuizSubjectSummary[];
  theme: ThemePalette;
  onClose: () => void;
  onSelect: (index: number) => void;
  onSubmit: (() => void) | undefined;
}

function GridSheet({ questions, currentIndex, answered, answeredHere, flaggedCount, isFlagged, subjectSummary, theme, onClose, onSelect, onSubmit }: GridSheetProps) {
  const lines = gridSheetLines({ answeredHere, questionCount: questions.length, flaggedHere: flaggedCount, subjectSummary });
  return (
    <BottomSheet labelledBy="mv-question-grid-title" onClose={onClose} panelStyle={{ maxHeight: '82%', overflowY: 'auto', boxSizing: 'border-box' }}>
      <div style={{ display: 'flex', alignItems: 'flex-start', gap: 12 }}>
        <div style={{ flex: 1, minWidth: 0 }}>
          <h2 id="mv-question-grid-title" style={{ margin: 0, fontFamily: BOLD, fontSize: 19 }}>All questions</h2>
          <p style={{ margin: '3px 0 0', color: theme.textSecondary, fontSize: 14 }}>{lines.progress}</p>
        </div>
        <button type="button" aria-label="Close" onClick={onClose} style={{ display: 'flex', padding: 6, margin: -6, border: 'none', background: 'transparent', color: theme.text, cursor: 'pointer' }}>
          <Icon name="close" size={24} />
        </button>
      </div>

      <div style={{ display: 'flex', flexWrap: 'wrap', gap: 14, margin: '14px 0', fontSize: 13, color: theme.textSecondary }}>
        <Legend swatch={{ background: theme.primary, border: `1px solid ${theme.primary}` }} text="Answered" />
        <Legend swatch={{ background: theme.card, border: `1px solid ${theme.border}` }} text="Not yet" />
        <Legend swatch={{ background: theme.tint, border: `2px solid ${theme.primary}` }} text="You are here" />
      </div>

      <div role="group" aria-label="Question grid" style={{ display: 'grid', gridTemplateColumns: 'repeat(auto-fill, 44px)', gap: 10, justifyContent: 'start' }}>
        {questions.map((question, index) => (
          <Block key={index} index={index} size={44} answered={answered(index)} current={index === currentIndex} flagged={isFlagged(question)} theme={theme} onPress={onSelect} />
        ))}
      </div>

      {lines.perSubject && (
        <ul aria-label="Subjects" style={{ listStyle: 'none', margin: '18px 0 0', padding: 0 }}>
          {subjectSummary.map((subject) => {
            const done = subject.answered >= subject.total;
            return (
              <li key={subject.id} style={{ display: 'flex', alignItems: 'center', gap: 10, padding: '9px 0', borderTop: `1px solid ${theme.border}`, fontSize: 15 }}>
                <Icon name={done ? 'checkmark-circle' : 'ellipse-outline'} size={20} color={done ? GREEN : AMBER} label={done ? 'All answered' : 'Some unanswered'} />
                <span style={{ flex: 1, minWidth: 0, overflow: 'hidden', textOverflow: 'ellipsis', whiteSpace: 'nowrap' }}>{subject.name}</span>
                <span style={{ fontFamily: SEMIBOLD, fontVariantNumeric: 'tabular-nums' }}>{`${String(subject.answered)}/${String(subject.total)}`}</span>
              </li>
            );
          })}
        </ul>
      )}

      {onSubmit && (
        <>
          <button type="button" onClick={onSubmit} style={{ width: '100%', height: 50, marginTop: 18, border: 'none', borderRadius: 14, background: theme.primaryFill, color: '#FFFFFF', fontFamily: SEMIBOLD, fontSize: 16, cursor: 'pointer' }}>
            Submit quiz
          </button>
          {lines.warning !== null && <p style={{ margin: '10px 0 0', textAlign: 'center', color: AMBER, fontSize: 14 }}>{lines.warning}</p>}
        </>
      )}
    </BottomSheet>
  );
}

interface BlockProps {
  index: number;
  size: number;
  answered: boolean;
  current: boolean;
  flagged: boolean;
  theme: ThemePalette;
  onPress: (index: number) => void;
}

// A move changes two blocks of up to a hundred; the others keep their props and are not drawn again.
const Block = memo(function Block({ index, size, answered, current, flagged, theme, onPress }: BlockProps) {
  const state = { number: index + 1, answered, current, flagged };
  const look = blockLook(state, theme);
  return (
    <button
      type="button"
      aria-label={blockLabel(state)}
      aria-current={current ? 'true' : undefined}
      onClick={() => { onPress(index); }}
      style={{
        position: 'relative',
        flexShrink: 0,
        width: size,
        height: size,
        boxSizing: 'border-box',
        padding: 0,
        borderRadius: 10,
        border: `${String(look.borderWidth)}px solid ${look.borderColor}`,
        background: look.background,
        color: look.color,
        fontFamily: SEMIBOLD,
        fontSize: 14,
        cursor: 'pointer',
      }}
    >
      {index + 1}
      {look.dot && <span data-part="flag-dot" aria-hidden="true" style={{ position: 'absolute', top: 3, right: 3, width: 7, height: 7, borderRadius: 4, background: FLAG_DOT }} />}
    </button>
  );
});

function Legend({ swatch, text }: { swatch: CSSProperties; text: string }) {
  return (
    <span style={{ display: 'flex', alignItems: 'center', gap: 6 }}>
      <span aria-hidden="true" style={{ width: 14, height: 14, borderRadius: 4, boxSizing: 'border-box', ...swatch }} />
      {text}
    </span>
  );
}
