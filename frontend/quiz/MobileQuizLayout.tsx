import { type CSSProperties, useEffect, useLayoutEffect, useRef } from 'react';
import { showDialog } from '../desktop/dialogShim';
import { Icon } from '../shell/widgets/Icon';
import { QuestionText } from '../shell/widgets/QuestionText';
import { Picture } from '../shell/widgets/Picture';
import { ScreenHeader } from '../shell/widgets/ScreenHeader';
import { ScrollRow } from '../shell/widgets/ScrollRow';
import { useTheme } from '../shell/theme/ThemeContext';
import { useToastClearance } from '../shell/toastClearance';
import { mobileNextLabel, optionBadge, percentOf, submitConfirmCopy, timerChipLook } from './mobileQuizRules';
import { QuestionNavigator } from './QuestionNavigator';
import type { QuizLayoutProps } from './quizLayoutProps';

export interface MobileQuizLayoutProps extends QuizLayoutProps {
  /** Over the whole quiz, for the submit confirmation. */
  answeredCount: number;
  totalQuestions: number;
}

const FONT = 'DMSans-Regular, system-ui, sans-serif';
const MEDIUM = 'DMSans-Medium, system-ui, sans-serif';
const SEMIBOLD = 'DMSans-SemiBold, system-ui, sans-serif';
const BOLD = 'DMSans-Bold, system-ui, sans-serif';
const GREEN = '#4CAF50';
const RED = '#F44336';
const AMBER = '#D97706';
/** The question column's width in a window wider than a phone. */
const COLUMN = 720;

/** The narrow-window quiz: header, subject tabs, progress, the question, and the navigator bar. */
export function MobileQuizLayout(props: MobileQuizLayoutProps) {
  const {
    mode,
    timeLeft,
    formatTime,
    subjects,
    currentSubjectIndex,
    onSelectSubject,
    question,
    questionIndex,
    subjectName,
    subjectYear,
    questions,
    answers,
    selectedIndex,
    isFlagged,
    flaggedCurrent,
    onToggleFlag,
    onSelectOption,
    onNext,
    onPrev,
    onJump,
    nextLabel,
    reveal,
    isOptionCorrect,
    showExplanation,
    mainImageUrl,
    imagePos,
    explanationImageUrl,
    resolveMediaUrl,
    onLeave,
    onToggleCalculator,
    isSubmitting,
    submitted = false,
    onShowResult,
    submitAsked = false,
  } = props;
  const { theme } = useTheme();

  // Toasts appear below the clock and the subject tabs, never over them.
  const topBars = useRef<HTMLDivElement>(null);
  useToastClearance(topBars, props.screenShown !== false);

  // The confirmation reads the newest counts, also when the engine's request comes in an effect.
  const latest = useRef(props);
  useLayoutEffect(() => {
    latest.current = props;
  });

  const confirmSubmit = () => {
    const current = latest.current;
    if (current.submitted === true || current.isSubmitting) return;
    const copy = submitConfirmCopy(current.totalQuestions, current.answeredCount);
    showDialog(copy.title, copy.message, [
      { text: copy.cancel, style: 'cancel' },
      { text: copy.confirm, style: 'destructive', onPress: () => { latest.current.onSubmit(); } },
    ]);
  };

  useEffect(() => {
    if (!submitAsked) return;
    latest.current.onDismissSubmitAsk?.();
    // confirmSubmit reads the newest props itself.
    confirmSubmit();
  }, [submitAsked]);

  // A new question starts at its top.
  const scroller = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (scroller.current) scroller.current.scrollTop = 0;
  }, [currentSubjectIndex, questionIndex]);

  const answeredHere = Object.keys(answers).filter((key) => questions[Number(key)] !== undefined).length;
  const progress = percentOf(answeredHere, questions.length);
  const timer = mode === 'exam' && timeLeft !== null ? timerChipLook(timeLeft, theme) : null;
  const pictureFirst = imagePos === 'top' || imagePos === 'above';
  const pictureAfter = imagePos === 'bottom' || imagePos === 'below';
  const explanation = question.explanation.trim() === '' ? 'No detailed explanation provided.' : question.explanation;
  const column: CSSProperties = { width: '100%', maxWidth: COLUMN, margin: '0 auto', boxSizing: 'border-box' };

  const headerRight = (
    <div style={{ display: 'flex', alignItems: 'center', gap: 10 }}>
      <button
        type="button"
        aria-label="Calculator"
        onClick={onToggleCalculator}
        style={{ display: 'flex', alignItems: 'center', justifyContent: 'center', width: 40, height: 40, borderRadius: 20, border: `1px solid ${theme.border}`, background: theme.card, color: theme.primary, cursor: 'pointer' }}
      >
        <Icon name="calculator" size={20} />
      </button>
      <div style={{ display: 'flex', flexDirection: 'column', alignItems: 'center', gap: 3 }}>
        {timer && timeLeft !== null && (
          <div role="timer" aria-label={`${formatTime(timeLeft)} remaining`} style={{ display: 'inline-flex', alignItems: 'center', gap: 5, padding: '4px 10px', borderRadius: 14, background: timer.background, color: timer.color, fontFamily: BOLD, fontSize: 15 }}>
            <Icon name={timer.icon === 'alarm' ? 'alarm' : 'time'} size={16} color={timer.color} />
            <span style={{ fontVariantNumeric: 'tabular-nums' }}>{formatTime(timeLeft)}</span>
          </div>
        )}
        <span style={{ fontFamily: SEMIBOLD, fontSize: 11, letterSpacing: 1, color: theme.textSecondary }}>{mode === 'exam' ? 'EXAM' : 'PRACTICE'}</span>
      </div>
      {submitted ? (
        <button type="button" onClick={onShowResult} style={headerButton(theme, false)}>
          Result
        </button>
      ) : (
        <button type="button" onClick={confirmSubmit} disabled={isSubmitting} style={headerButton(theme, isSubmitting)}>
          Submit
        </button>
      )}
    </div>
  );

  return (
    <div style={{ display: 'flex', flexDirection: 'column', flex: 1, height: '100%', minHeight: 0, background: theme.background, color: theme.text, fontFamily: FONT }}>
      <div ref={topBars} style={{ flexShrink: 0, borderBottom: `1px solid ${theme.border}`, background: theme.card }}>
        <ScreenHeader title="" showBack onBack={onLeave} rightComponent={headerRight} />
        <ScrollRow role="tablist" aria-label="Subjects" style={{ gap: 4, padding: '0 12px', scrollbarWidth: 'none' }}>
          {subjects.map((subject, index) => {
            const selected = index === currentSubjectIndex;
            return (
              <button
                key={subject.id}
                type="button"
                role="tab"
                aria-selected={selected}
                onClick={() => { onSelectSubject(index); }}
                style={{ flexShrink: 0, padding: '10px 12px', border: 'none', borderBottom: `3px solid ${selected ? theme.primary : 'transparent'}`, background: 'transparent', color: selected ? theme.primary : theme.textSecondary, fontFamily: selected ? BOLD : MEDIUM, fontSize: 15, whiteSpace: 'nowrap', cursor: 'pointer' }}
              >
                {subject.name}
              </button>
            );
          })}
        </ScrollRow>
        <div role="progressbar" aria-label={`Answered in ${subjectName}`} aria-valuemin={0} aria-valuemax={100} aria-valuenow={progress} style={{ height: 3, background: theme.border }}>
          <div style={{ width: `${String(progress)}%`, height: '100%', background: theme.primary, transition: 'width 200ms ease-out' }} />
        </div>
      </div>

      <div ref={scroller} style={{ flex: 1, minHeight: 0, overflowY: 'auto' }}>
        <section aria-label="Question" style={{ ...column, padding: '18px 16px 24px' }}>
          <div style={{ display: 'flex', alignItems: 'flex-start', gap: 12 }}>
            <div style={{ flex: 1, minWidth: 0 }}>
              <p style={{ margin: 0, fontFamily: BOLD, fontSize: 17 }}>{`Question ${String(questionIndex + 1)}`}</p>
              <p style={{ margin: '2px 0 0', color: theme.textSecondary, fontSize: 13 }}>{`${subjectName} • ${typeof subjectYear === 'number' ? String(subjectYear) : 'Mixed years'}`}</p>
            </div>
            <button
              type="button"
              aria-label={flaggedCurrent ? 'Flagged. Report this question again' : 'Flag and report this question'}
              aria-pressed={flaggedCurrent}
              onClick={onToggleFlag}
              style={{
                display: 'inline-flex',
                alignItems: 'center',
                gap: 5,
                padding: '6px 12px',
                borderRadius: 16,
                border: `1px solid ${flaggedCurrent ? AMBER : theme.border}`,
                background: flaggedCurrent ? '#FEF3C7' : theme.card,
                color: flaggedCurrent ? '#92400E' : theme.textSecondary,
                fontFamily: MEDIUM,
                fontSize: 13,
                cursor: 'pointer',
              }}
            >
              <Icon name={flaggedCurrent ? 'flag' : 'flag-outline'} size={15} color={flaggedCurrent ? AMBER : undefined} />
              {flaggedCurrent ? 'Flagged' : 'Flag'}
            </button>
          </div>

          {mainImageUrl && pictureFirst && <QuestionPicture src={mainImageUrl} height={220} />}
          <QuestionText content={question.question} fontSize={18} textColor={theme.text} style={{ marginTop: 14 }} />
          {mainImageUrl && pictureAfter && <QuestionPicture src={mainImageUrl} height={220} />}

          <div role="radiogroup" aria-label="Options" style={{ display: 'flex', flexDirection: 'column', gap: 10, marginTop: 18 }}>
            {question.options.map((option, index) => {
              const letter = optionBadge(index);
              const chosen = selectedIndex === index;
              const right = reveal && isOptionCorrect(index);
              const wrong = reveal && chosen && !right;
              const image = resolveMediaUrl(option.image);
              const border = right ? GREEN : wrong ? RED : chosen ? theme.primary : theme.border;
              const ground = right ? 'rgba(76, 175, 80, 0.1)' : wrong ? 'rgba(244, 67, 54, 0.1)' : chosen ? theme.tint : theme.card;
              const badge = right ? GREEN : wrong ? RED : chosen ? theme.primary : theme.border;
              return (
                <button
                  key={index}
                  type="button"
                  role="radio"
                  aria-checked={chosen}
                  aria-disabled={submitted}
                  aria-label={`Option ${letter}: ${option.text === '' ? 'image' : option.text}`}
                  onClick={() => {
                    if (!latest.current.submitted) onSelectOption(index);
                  }}
                  style={{ display: 'flex', alignItems: 'center', gap: 12, padding: '11px 13px', borderRadius: 14, border: `2px solid ${border}`, background: ground, color: theme.text, textAlign: 'left', fontFamily: FONT, cursor: submitted ? 'default' : 'pointer' }}
                >
                  <span aria-hidden="true" style={{ display: 'inline-flex', alignItems: 'center', justifyContent: 'center', minWidth: 32, height: 32, padding: '0 6px', boxSizing: 'border-box', flexShrink: 0, borderRadius: 16, border: `2px solid ${badge}`, background: theme.card, color: chosen || right || wrong ? badge : theme.textSecondary, fontFamily: BOLD, fontSize: 14 }}>
                    {letter}
                  </span>
                  <span style={{ flex: 1, minWidth: 0 }}>
                    <QuestionText content={option.text} fontSize={16} textColor={theme.text} />
                    {image && <QuestionPicture src={image} height={110} />}
                  </span>
                </button>
              );
            })}
          </div>

          {showExplanation && (
            <div role="note" aria-label="Explanation" style={{ marginTop: 18, padding: 16, borderRadius: 14, border: `1px solid ${theme.border}`, background: theme.tint }}>
              <p style={{ display: 'flex', alignItems: 'center', gap: 6, margin: '0 0 6px', fontFamily: SEMIBOLD, fontSize: 15, color: theme.primary }}>
                <Icon name="information-circle" size={18} />
                Explanation
              </p>
              <QuestionText content={explanation} fontSize={15} textColor={theme.text} />
              {explanationImageUrl && <QuestionPicture src={explanationImageUrl} height={200} />}
            </div>
          )}
        </section>
      </div>

      <QuestionNavigator
        questions={questions}
        currentIndex={questionIndex}
        answers={answers}
        isFlagged={isFlagged}
        onSelect={onJump}
        onPrev={onPrev}
        onNext={onNext}
        nextLabel={mobileNextLabel(mode, nextLabel)}
        onSubmit={submitted ? undefined : confirmSubmit}
        subjectSummary={subjects}
        theme={theme}
        columnWidth={COLUMN}
      />
    </div>
  );
}

function headerButton(theme: { primaryFill: string }, busy: boolean): CSSProperties {
  return { height: 36, padding: '0 14px', border: 'none', borderRadius: 18, background: theme.primaryFill, color: '#FFFFFF', fontFamily: SEMIBOLD, fontSize: 14, opacity: busy ? 0.6 : 1, cursor: busy ? 'default' : 'pointer' };
}

/** A picture of the question; one that fails to load leaves its place blank. */
function QuestionPicture({ src, height }: { src: string; height: number }) {
  return <Picture src={src} style={{ display: 'block', width: '100%', height, objectFit: 'contain', margin: '10px 0' }} />;
}
