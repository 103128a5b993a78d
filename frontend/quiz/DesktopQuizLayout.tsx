import { type CSSProperties, memo, type ReactNode, useEffect, useLayoutEffect, useRef, useState } from 'react';
import { Icon, type IconName } from '../shell/widgets/Icon';
import { Mascot } from '../shell/mascot/Mascot';
import { Picture } from '../shell/widgets/Picture';
import { QuestionText } from '../shell/widgets/QuestionText';
import { ScrollRow } from '../shell/widgets/ScrollRow';
import { useTheme } from '../shell/theme/ThemeContext';
import { useToastClearance } from '../shell/toastClearance';
import { inPageDialogShown } from '../shell/widgets/dialogLayer';
import type { ThemePalette } from '../shell/theme/theme';
import {
  decideQuizKey,
  gridCellLabel,
  gridCellLook,
  headerSubline,
  isEditableTarget,
  OPTION_LETTERS,
  pageBackground,
  type QuizKeyAction,
  submitDialogCopy,
  timerLook,
} from './desktopQuizRules';
import type { QuizLayoutProps } from './quizLayoutProps';
import type { QuizSubjectSummary } from './types';

export interface DesktopQuizLayoutProps extends QuizLayoutProps {
  /** The signed-in student's name, shown in the header. */
  userName?: string | null;
  /** The report sheet is open: it has the keyboard. */
  reportOpen?: boolean;
}

const FONT = 'DMSans-Regular, system-ui, sans-serif';
const MEDIUM = 'DMSans-Medium, system-ui, sans-serif';
const SEMIBOLD = 'DMSans-SemiBold, system-ui, sans-serif';
const BOLD = 'DMSans-Bold, system-ui, sans-serif';
const DARK = '#0F172A';
const GREEN = '#16A34A';
const RED = '#DC2626';
const ALARM_ICON: IconName = 'alarm-outline';
const BULB_ICON: IconName = 'bulb-outline';

function KeyCap({ children, dark = false, theme }: { children: ReactNode; dark?: boolean; theme: ThemePalette }) {
  const look: CSSProperties = {
    display: 'inline-flex',
    alignItems: 'center',
    justifyContent: 'center',
    minWidth: 20,
    height: 20,
    padding: '0 5px',
    boxSizing: 'border-box',
    borderRadius: 5,
    border: `1px solid ${dark ? 'rgba(255,255,255,0.35)' : theme.border}`,
    background: dark ? 'rgba(255,255,255,0.12)' : theme.card,
    color: dark ? '#FFFFFF' : theme.textSecondary,
    fontFamily: SEMIBOLD,
    fontSize: 11,
    lineHeight: 1,
  };
  return (
    <kbd aria-hidden="true" style={look}>
      {children}
    </kbd>
  );
}

/** The wide-window quiz, laid out like the exam's own computer-based test. */
export function DesktopQuizLayout(props: DesktopQuizLayoutProps) {
  const {
    mode,
    timeLeft,
    formatTime,
    subjects,
    currentSubjectIndex,
    onSelectSubject,
    question,
    questionIndex,
    questionCount,
    subjectName,
    subjectYear,
    questions,
    answers,
    selectedIndex,
    isFlagged,
    flaggedCurrent,
    onToggleFlag,
    onNext,
    onPrev,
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
    onJump,
    isSubmitting,
    userName,
    submitted = false,
    onShowResult,
    submitAsked = false,
  } = props;
  const { theme } = useTheme();
  const [dialogShown, setDialogShown] = useState(false);
  // The key listener reads this rather than the state, so a second Enter in the same moment finds it closed.
  const dialogOpen = useRef(false);

  // The key listener and the handlers below read the newest props through this, so they are made
  // once and the parts they are handed to are not drawn again for their sake.
  const latest = useRef(props);
  useLayoutEffect(() => {
    latest.current = props;
  });

  const [actions] = useState(() => {
    const setDialog = (open: boolean) => {
      dialogOpen.current = open;
      setDialogShown(open);
    };
    const choose = (index: number) => {
      if (latest.current.submitted === true) return;
      latest.current.onSelectOption(index);
    };
    const openSubmitDialog = () => {
      const current = latest.current;
      if (current.submitted === true || current.isSubmitting || dialogOpen.current) return;
      setDialog(true);
    };
    const closeSubmitDialog = () => {
      setDialog(false);
    };
    const confirmSubmit = () => {
      if (!dialogOpen.current) return;
      setDialog(false);
      latest.current.onSubmit();
    };
    const run = (action: QuizKeyAction) => {
      const current = latest.current;
      switch (action.kind) {
        case 'select':
          choose(action.index);
          break;
        case 'next':
          current.onNext();
          break;
        case 'prev':
          current.onPrev();
          break;
        case 'openDialog':
          openSubmitDialog();
          break;
        case 'flag':
          current.onToggleFlag();
          break;
        case 'closeDialog':
          closeSubmitDialog();
          break;
        case 'confirmSubmit':
          confirmSubmit();
          break;
        case 'none':
          break;
      }
    };
    return { choose, openSubmitDialog, closeSubmitDialog, confirmSubmit, run };
  });

  // Toasts appear below the clock and the subject tabs, never over them.
  const topBars = useRef<HTMLDivElement>(null);
  useToastClearance(topBars, props.screenShown !== false);

  useEffect(() => {
    if (!submitAsked) return;
    actions.openSubmitDialog();
    latest.current.onDismissSubmitAsk?.();
  }, [actions, submitAsked]);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      // A question asked over the quiz (a consent, say) takes the keyboard.
      if (inPageDialogShown()) return;
      const current = latest.current;
      const decision = decideQuizKey({
        key: event.key,
        screenShown: current.screenShown !== false,
        ctrlKey: event.ctrlKey,
        metaKey: event.metaKey,
        altKey: event.altKey,
        editableTarget: isEditableTarget(event.target),
        dialogOpen: dialogOpen.current,
        reportOpen: current.reportOpen === true,
        submitted: current.submitted === true,
        optionCount: current.question.options.length,
      });
      if (decision.preventDefault) event.preventDefault();
      if (decision.stopPropagation) event.stopPropagation();
      actions.run(decision.action);
    };
    window.addEventListener('keydown', onKey, true);
    return () => {
      window.removeEventListener('keydown', onKey, true);
    };
  }, [actions]);

  const subline = headerSubline(userName, subjects.map((subject) => subject.name));

  // A new question is read from its top: when the column was scrolled past the question's top
  // (down to the last question's buttons, or to the grid), it goes back up.
  const column = useRef<HTMLDivElement>(null);
  const questionTop = useRef<HTMLElement>(null);
  useLayoutEffect(() => {
    const box = column.current;
    const top = questionTop.current;
    if (!box || !top) return;
    if (top.getBoundingClientRect().top < box.getBoundingClientRect().top) box.scrollTop = 0;
  }, [currentSubjectIndex, questionIndex]);

  // A Next draws the question card and the two grid cells whose mark moved; the header, the tabs,
  // the key hint and the other cells keep their props and are not drawn again.
  return (
    <div style={{ display: 'flex', flexDirection: 'column', height: '100%', minHeight: 0, flex: 1, background: pageBackground(theme), color: theme.text, fontFamily: FONT }}>
      <div ref={topBars} style={{ flexShrink: 0 }}>
        <QuizHeader
          mode={mode}
          timeLeft={timeLeft}
          formatTime={formatTime}
          subline={subline}
          isSubmitting={isSubmitting}
          submitted={submitted}
          onLeave={onLeave}
          onToggleCalculator={onToggleCalculator}
          onShowResult={onShowResult}
          onOpenSubmit={actions.openSubmitDialog}
          theme={theme}
        />
        <SubjectTabs subjects={subjects} currentSubjectIndex={currentSubjectIndex} onSelectSubject={onSelectSubject} theme={theme} />
      </div>

      {/* Header and tabs stay put; the question and the grid scroll beneath them. Its size comes from
          the column alone, so what changes inside is laid out inside and nothing around it is. */}
      <div ref={column} style={{ display: 'flex', gap: 20, padding: 24, alignItems: 'flex-start', flex: 1, minHeight: 0, overflowY: 'auto', contain: 'strict' }}>
        <main ref={questionTop} style={{ flex: 1, minWidth: 0 }}>
          <QuestionCard
            question={question}
            questionIndex={questionIndex}
            questionCount={questionCount}
            subjectName={subjectName}
            subjectYear={subjectYear}
            flaggedCurrent={flaggedCurrent}
            onToggleFlag={onToggleFlag}
            selectedIndex={selectedIndex}
            reveal={reveal}
            isOptionCorrect={isOptionCorrect}
            showExplanation={showExplanation}
            mainImageUrl={mainImageUrl}
            imagePos={imagePos}
            explanationImageUrl={explanationImageUrl}
            resolveMediaUrl={resolveMediaUrl}
            submitted={submitted}
            onChoose={actions.choose}
            nextLabel={nextLabel}
            onNext={onNext}
            onPrev={onPrev}
            theme={theme}
          />
          <KeyHint theme={theme} />
        </main>

        <QuestionPalette
          subjectName={subjectName}
          questionCount={questionCount}
          questions={questions}
          answers={answers}
          isFlagged={isFlagged}
          questionIndex={questionIndex}
          mode={mode}
          onJump={onJump}
          theme={theme}
        />
      </div>
      {dialogShown && <SubmitDialog subjects={subjects} theme={theme} onKeepGoing={actions.closeSubmitDialog} onSubmitNow={actions.confirmSubmit} />}
    </div>
  );
}

const buttonLook = (theme: ThemePalette): CSSProperties => ({ display: 'inline-flex', alignItems: 'center', gap: 8, padding: '9px 14px', borderRadius: 10, border: `1px solid ${theme.border}`, background: theme.card, color: theme.text, fontFamily: MEDIUM, fontSize: 14, cursor: 'pointer' });
const cardLook = (theme: ThemePalette): CSSProperties => ({ background: theme.card, border: `1px solid ${theme.border}`, borderRadius: 16 });

type QuizHeaderProps = Pick<DesktopQuizLayoutProps, 'mode' | 'timeLeft' | 'formatTime' | 'isSubmitting' | 'onLeave' | 'onToggleCalculator' | 'onShowResult'> & {
  subline: string;
  submitted: boolean;
  onOpenSubmit: () => void;
  theme: ThemePalette;
};

const QuizHeader = memo(function QuizHeader({ mode, timeLeft, formatTime, subline, isSubmitting, submitted, onLeave, onToggleCalculator, onShowResult, onOpenSubmit, theme }: QuizHeaderProps) {
  const button = buttonLook(theme);
  const timer = mode === 'exam' && timeLeft !== null ? timerLook(timeLeft, theme) : null;
  return (
    <header style={{ display: 'flex', flexShrink: 0, alignItems: 'center', gap: 14, padding: '12px 24px', background: theme.card, borderBottom: `1px solid ${theme.border}` }}>
      <button type="button" onClick={onLeave} style={button}>
        <Icon name="arrow-back" size={18} />
        Save and leave
      </button>
      <Mascot size={30} animate={false} />
      <div style={{ flex: 1, minWidth: 0 }}>
        <h1 style={{ margin: 0, fontFamily: BOLD, fontSize: 18 }}>{mode === 'exam' ? 'Mock exam' : 'Practice'}</h1>
        {subline !== '' && <p style={{ margin: 0, color: theme.textSecondary, fontSize: 13, whiteSpace: 'nowrap', overflow: 'hidden', textOverflow: 'ellipsis' }}>{subline}</p>}
      </div>
      <button type="button" onClick={onToggleCalculator} style={button}>
        <Icon name="calculator" size={18} />
        Calculator
      </button>
      {timer && timeLeft !== null && (
        <div role="timer" aria-label={`${formatTime(timeLeft)} left`} style={{ display: 'inline-flex', alignItems: 'center', gap: 6, padding: '8px 12px', borderRadius: 10, background: timer.background, color: timer.color, fontFamily: SEMIBOLD, fontSize: 15 }}>
          <Icon name={timer.icon === 'alarm' ? ALARM_ICON : 'time'} size={18} color={timer.color} />
          <span style={{ fontVariantNumeric: 'tabular-nums' }}>{formatTime(timeLeft)}</span>
          <span style={{ fontFamily: FONT, fontSize: 13 }}>left</span>
        </div>
      )}
      {submitted ? (
        <button type="button" onClick={onShowResult} style={{ ...button, border: 'none', background: DARK, color: '#FFFFFF', fontFamily: SEMIBOLD }}>
          See my result
        </button>
      ) : (
        <button
          type="button"
          onClick={onOpenSubmit}
          disabled={isSubmitting}
          style={{ ...button, border: 'none', background: DARK, color: '#FFFFFF', fontFamily: SEMIBOLD, opacity: isSubmitting ? 0.6 : 1, cursor: isSubmitting ? 'default' : 'pointer' }}
        >
          {isSubmitting ? 'Submitting…' : 'Submit'}
          {!isSubmitting && <KeyCap dark theme={theme}>S</KeyCap>}
        </button>
      )}
    </header>
  );
});

type SubjectTabsProps = Pick<DesktopQuizLayoutProps, 'subjects' | 'currentSubjectIndex' | 'onSelectSubject'> & { theme: ThemePalette };

const SubjectTabs = memo(function SubjectTabs({ subjects, currentSubjectIndex, onSelectSubject, theme }: SubjectTabsProps) {
  return (
    <ScrollRow role="tablist" aria-label="Subjects" style={{ gap: 4, padding: '0 24px', background: theme.card, borderBottom: `1px solid ${theme.border}`, contain: 'layout paint' }}>
      {subjects.map((subject, index) => {
        const selected = index === currentSubjectIndex;
        return (
          <button
            key={subject.id}
            type="button"
            role="tab"
            aria-selected={selected}
            onClick={() => { onSelectSubject(index); }}
            style={{ padding: '12px 14px', border: 'none', borderBottom: `3px solid ${selected ? theme.primary : 'transparent'}`, background: 'transparent', color: selected ? theme.primaryDark : theme.text, fontFamily: selected ? BOLD : MEDIUM, fontSize: 14, whiteSpace: 'pre', cursor: 'pointer' }}
          >
            {subject.name}
            <span style={{ color: theme.textSecondary, fontFamily: FONT }}>{`  ${String(subject.answered)}/${String(subject.total)}`}</span>
          </button>
        );
      })}
    </ScrollRow>
  );
});

type QuestionCardProps = Pick<
  DesktopQuizLayoutProps,
  'question' | 'questionIndex' | 'questionCount' | 'subjectName' | 'subjectYear' | 'flaggedCurrent' | 'onToggleFlag' | 'selectedIndex' | 'reveal' | 'isOptionCorrect' | 'showExplanation' | 'mainImageUrl' | 'imagePos' | 'explanationImageUrl' | 'resolveMediaUrl' | 'nextLabel' | 'onNext' | 'onPrev'
> & {
  submitted: boolean;
  onChoose: (index: number) => void;
  theme: ThemePalette;
};

const QuestionCard = memo(function QuestionCard(props: QuestionCardProps) {
  const { question, questionIndex, questionCount, subjectName, subjectYear, flaggedCurrent, onToggleFlag, selectedIndex, reveal, isOptionCorrect, showExplanation, mainImageUrl, imagePos, explanationImageUrl, resolveMediaUrl, submitted, onChoose, nextLabel, onNext, onPrev, theme } = props;
  const button = buttonLook(theme);
  const pictureFirst = imagePos === 'top' || imagePos === 'above';
  const pictureAfter = imagePos === 'bottom' || imagePos === 'below';
  const explanation = question.explanation.trim() === '' ? 'No explanation for this one yet.' : question.explanation;
  const nextText = nextLabel === 'Next' ? 'Next question' : nextLabel;
  const firstQuestion = questionIndex <= 0;
  const picture = mainImageUrl ? <Picture src={mainImageUrl} style={{ display: 'block', width: '100%', height: 300, objectFit: 'contain', margin: '12px 0' }} /> : null;

  return (
    <section aria-label="Question" style={{ ...cardLook(theme), padding: 24 }}>
      <div style={{ display: 'flex', alignItems: 'flex-start', gap: 12 }}>
        <div style={{ flex: 1 }}>
          <p style={{ margin: 0, fontFamily: BOLD, fontSize: 13, letterSpacing: 1, color: theme.textSecondary }}>{`QUESTION ${String(questionIndex + 1)} OF ${String(questionCount)}`}</p>
          <p style={{ margin: '2px 0 0', fontSize: 13, color: theme.textSecondary }}>{`${subjectName} · ${typeof subjectYear === 'number' ? String(subjectYear) : 'Mixed years'}`}</p>
        </div>
        <button
          type="button"
          aria-pressed={flaggedCurrent}
          onClick={onToggleFlag}
          style={flaggedCurrent ? { ...button, background: '#FEF3C7', border: '1px solid #D97706', color: '#92400E' } : button}
        >
          <Icon name={flaggedCurrent ? 'flag' : 'flag-outline'} size={16} color={flaggedCurrent ? '#B45309' : undefined} />
          {flaggedCurrent ? 'Flagged · report again' : 'Flag and report'}
          <KeyCap theme={theme}>F</KeyCap>
        </button>
      </div>

      {pictureFirst && picture}
      <QuestionText content={question.question} fontSize={20} textColor={theme.text} style={{ marginTop: 14 }} />
      {pictureAfter && picture}

      <div role="radiogroup" aria-label="Options" style={{ display: 'flex', flexDirection: 'column', gap: 10, marginTop: 18 }}>
        {question.options.map((option, index) => {
          const right = reveal && isOptionCorrect(index);
          return (
            <OptionButton
              key={index}
              index={index}
              text={option.text}
              image={resolveMediaUrl(option.image)}
              chosen={selectedIndex === index}
              right={right}
              wrong={reveal && selectedIndex === index && !right}
              still={reveal || submitted}
              submitted={submitted}
              onChoose={onChoose}
              theme={theme}
            />
          );
        })}
      </div>

      {showExplanation && (
        <div role="note" style={{ marginTop: 18, padding: 16, borderRadius: 12, background: theme.tint }}>
          <p style={{ display: 'flex', alignItems: 'center', gap: 6, margin: '0 0 6px', fontFamily: SEMIBOLD, fontSize: 15 }}>
            <Icon name={BULB_ICON} size={18} color="#D97706" />
            Explanation
          </p>
          <QuestionText content={explanation} fontSize={15} textColor={theme.text} />
          {explanationImageUrl && <Picture src={explanationImageUrl} style={{ display: 'block', maxWidth: '100%', maxHeight: 260, objectFit: 'contain', marginTop: 8 }} />}
        </div>
      )}

      <div style={{ display: 'flex', justifyContent: 'space-between', marginTop: 22 }}>
        <button type="button" onClick={onPrev} disabled={firstQuestion} style={{ ...button, opacity: firstQuestion ? 0.45 : 1, cursor: firstQuestion ? 'default' : 'pointer' }}>
          <Icon name="arrow-back" size={16} />
          Previous
          <KeyCap theme={theme}>P</KeyCap>
        </button>
        <button type="button" onClick={onNext} style={{ ...button, border: 'none', background: theme.primaryFill, color: '#FFFFFF', fontFamily: SEMIBOLD }}>
          <KeyCap dark theme={theme}>N</KeyCap>
          {nextText}
          <Icon name="arrow-back" size={16} style={{ transform: 'rotate(180deg)' }} />
        </button>
      </div>
    </section>
  );
});

interface OptionButtonProps {
  index: number;
  text: string;
  image: string | null;
  chosen: boolean;
  /** Revealed as the correct option. */
  right: boolean;
  /** Revealed as a wrong choice. */
  wrong: boolean;
  /** Revealed or submitted: the pointer changes nothing. */
  still: boolean;
  submitted: boolean;
  onChoose: (index: number) => void;
  theme: ThemePalette;
}

// An option keeps its pointer look to itself, so moving the mouse draws one option, not the card.
const OptionButton = memo(function OptionButton({ index, text, image, chosen, right, wrong, still, submitted, onChoose, theme }: OptionButtonProps) {
  const [hovered, setHovered] = useState(false);
  const letter = OPTION_LETTERS[index];
  const border = right ? `2px solid ${GREEN}` : wrong ? `2px solid ${RED}` : chosen ? `2px solid ${theme.primary}` : `1px solid ${hovered && !still ? theme.primaryLight : theme.border}`;
  const ground = right ? 'rgba(22, 163, 74, 0.08)' : wrong ? 'rgba(220, 38, 38, 0.08)' : chosen ? theme.tint : theme.card;
  return (
    <button
      type="button"
      role="radio"
      aria-checked={chosen}
      aria-disabled={submitted}
      aria-label={`Option ${letter?.toUpperCase() ?? String(index + 1)}: ${text === '' ? 'image' : text}`}
      onClick={() => { onChoose(index); }}
      onMouseEnter={() => { setHovered(true); }}
      onMouseLeave={() => { setHovered(false); }}
      style={{ display: 'flex', alignItems: 'center', gap: 14, padding: chosen || right || wrong ? '11px 13px' : '12px 14px', borderRadius: 12, border, background: ground, color: theme.text, textAlign: 'left', fontFamily: FONT, cursor: submitted ? 'default' : 'pointer' }}
    >
      {letter !== undefined && (
        <span aria-hidden="true" style={{ display: 'inline-flex', alignItems: 'center', justifyContent: 'center', width: 30, height: 30, flexShrink: 0, borderRadius: 15, border: `1px solid ${chosen ? theme.primaryFill : theme.border}`, background: chosen ? theme.primaryFill : 'transparent', color: chosen ? '#FFFFFF' : theme.text, fontFamily: BOLD, fontSize: 14 }}>
          {letter.toUpperCase()}
        </span>
      )}
      <span style={{ flex: 1, minWidth: 0 }}>
        <QuestionText content={text} fontSize={17} textColor={theme.text} />
        {image && <Picture src={image} style={{ display: 'block', width: 220, height: 120, objectFit: 'contain', marginTop: 6 }} />}
      </span>
      {right && <Icon name="checkmark-circle" size={22} color={GREEN} label="Correct answer" />}
      {wrong && <Icon name="close-circle" size={22} color={RED} label="Your answer is wrong" />}
    </button>
  );
});

const KeyHint = memo(function KeyHint({ theme }: { theme: ThemePalette }) {
  return (
    <p style={{ display: 'flex', flexWrap: 'wrap', alignItems: 'center', gap: 6, margin: '14px 4px 0', color: theme.textSecondary, fontSize: 13 }}>
      Keyboard, like the real CBT:
      {['A', 'B', 'C', 'D'].map((key) => <KeyCap key={key} theme={theme}>{key}</KeyCap>)}
      answer ·<KeyCap theme={theme}>N</KeyCap>next ·<KeyCap theme={theme}>P</KeyCap>previous ·<KeyCap theme={theme}>S</KeyCap>submit ·<KeyCap theme={theme}>F</KeyCap>flag
    </p>
  );
});

type QuestionPaletteProps = Pick<DesktopQuizLayoutProps, 'subjectName' | 'questionCount' | 'questions' | 'answers' | 'isFlagged' | 'questionIndex' | 'mode' | 'onJump'> & { theme: ThemePalette };

const QuestionPalette = memo(function QuestionPalette({ subjectName, questionCount, questions, answers, isFlagged, questionIndex, mode, onJump, theme }: QuestionPaletteProps) {
  const answeredHere = Object.keys(answers).filter((key) => questions[Number(key)] !== undefined).length;
  return (
    <aside aria-label="Questions in this subject" style={{ ...cardLook(theme), width: 340, flexShrink: 0, boxSizing: 'border-box', padding: 18, contain: 'layout paint' }}>
      <p style={{ margin: 0, fontFamily: BOLD, fontSize: 16, whiteSpace: 'nowrap', overflow: 'hidden', textOverflow: 'ellipsis' }}>{subjectName}</p>
      <p style={{ margin: '2px 0 12px', color: theme.textSecondary, fontSize: 13 }}>{`${String(answeredHere)} of ${String(questionCount)} answered`}</p>
      <div style={{ display: 'grid', gridTemplateColumns: 'repeat(auto-fill, 44px)', gap: 8 }}>
        {questions.map((item, index) => (
          <GridCell key={index} index={index} answered={answers[String(index)] !== undefined} flagged={isFlagged(item)} current={index === questionIndex} theme={theme} onJump={onJump} />
        ))}
      </div>
      <div style={{ display: 'grid', gridTemplateColumns: '1fr 1fr', gap: 8, marginTop: 16, fontSize: 12, color: theme.textSecondary }}>
        <Legend swatch={{ background: theme.primary, border: `1px solid ${theme.primary}` }} text="Answered" />
        <Legend swatch={{ background: theme.card, border: `1px solid ${theme.border}` }} text="Not answered" />
        <Legend swatch={{ background: '#FEF3C7', border: '1px solid #D97706' }} text="Flagged" />
        <Legend swatch={{ background: theme.card, border: `2.5px solid ${theme.text}` }} text="You are here" />
      </div>
      <p style={{ margin: '16px 0 0', color: theme.textSecondary, fontSize: 12, lineHeight: 1.5 }}>
        {`Saved as you go. If the power goes off, open Mentorvale again and carry on from here${mode === 'exam' ? ' with the same time left' : ''}.`}
      </p>
    </aside>
  );
});

interface SubmitDialogProps {
  subjects: readonly QuizSubjectSummary[];
  theme: ThemePalette;
  onKeepGoing: () => void;
  onSubmitNow: () => void;
}

function SubmitDialog({ subjects, theme, onKeepGoing, onSubmitNow }: SubmitDialogProps) {
  const copy = submitDialogCopy(subjects);
  const box = useRef<HTMLDivElement>(null);
  const submitButton = useRef<HTMLButtonElement>(null);
  useEffect(() => {
    submitButton.current?.focus();
    const element = box.current;
    if (element && typeof element.animate === 'function') element.animate([{ opacity: 0 }, { opacity: 1 }], { duration: 160, easing: 'ease-out' });
  }, []);
  const button: CSSProperties = { display: 'inline-flex', alignItems: 'center', gap: 8, padding: '11px 16px', borderRadius: 10, fontFamily: SEMIBOLD, fontSize: 15, cursor: 'pointer' };
  return (
    <div ref={box} style={{ position: 'fixed', inset: 0, zIndex: 900, display: 'flex', alignItems: 'center', justifyContent: 'center', padding: 24 }}>
      <button type="button" aria-label="Close" tabIndex={-1} onClick={onKeepGoing} style={{ position: 'absolute', inset: 0, border: 'none', padding: 0, background: 'rgba(15, 23, 42, 0.6)', cursor: 'default' }} />
      <div role="alert" aria-labelledby="mv-submit-title" style={{ position: 'relative', width: '100%', maxWidth: 460, boxSizing: 'border-box', padding: 24, borderRadius: 16, background: theme.card, color: theme.text, boxShadow: '0 20px 50px rgba(0, 0, 0, 0.3)' }}>
        <h2 id="mv-submit-title" style={{ margin: 0, fontFamily: BOLD, fontSize: 20 }}>{copy.title}</h2>
        <p style={{ margin: '8px 0 14px', color: theme.textSecondary, fontSize: 15, lineHeight: 1.45 }}>{copy.text}</p>
        <ul style={{ listStyle: 'none', margin: 0, padding: 0 }}>
          {copy.rows.map((row, index) => (
            <li key={`${row.name}-${String(index)}`} style={{ display: 'flex', justifyContent: 'space-between', padding: '6px 0', borderTop: `1px solid ${theme.border}`, fontSize: 14, color: row.short ? '#B45309' : theme.text }}>
              <span>{row.name}</span>
              <span style={{ fontFamily: SEMIBOLD }}>{row.count}</span>
            </li>
          ))}
        </ul>
        <div style={{ display: 'flex', justifyContent: 'flex-end', gap: 10, marginTop: 18 }}>
          <button type="button" onClick={onKeepGoing} style={{ ...button, border: `1px solid ${theme.border}`, background: theme.card, color: theme.text }}>
            Keep going
            <KeyCap theme={theme}>Esc</KeyCap>
          </button>
          <button ref={submitButton} type="button" onClick={onSubmitNow} style={{ ...button, border: 'none', background: DARK, color: '#FFFFFF' }}>
            Submit now
            <KeyCap dark theme={theme}>Enter</KeyCap>
          </button>
        </div>
      </div>
    </div>
  );
}

interface GridCellProps {
  index: number;
  answered: boolean;
  flagged: boolean;
  current: boolean;
  theme: ThemePalette;
  onJump: (index: number) => void;
}

// A move changes two cells of up to sixty; the others keep their props and are not drawn again.
// A cell's size is its own, so one whose mark moves is laid out alone.
const GridCell = memo(function GridCell({ index, answered, flagged, current, theme, onJump }: GridCellProps) {
  const cell = { number: index + 1, answered, flagged, current };
  const look = gridCellLook(cell, theme);
  return (
    <button
      type="button"
      aria-label={gridCellLabel(cell)}
      aria-current={current ? 'true' : undefined}
      onClick={() => { onJump(index); }}
      style={{ width: 44, height: 44, boxSizing: 'border-box', borderRadius: 8, border: `${String(look.borderWidth)}px solid ${look.borderColor}`, background: look.background, color: look.color, fontFamily: SEMIBOLD, fontSize: 14, cursor: 'pointer', contain: 'size layout' }}
    >
      {index + 1}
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
