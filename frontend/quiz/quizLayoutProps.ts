// What both quiz layouts draw from the engine: one list, so the wide and the narrow layout can
// never be handed different views of the same quiz.
import type { QuizEngine } from './useQuizSession';
import type { QuizMode, QuizQuestion, QuizSubjectSummary } from './types';

export interface QuizLayoutProps {
  mode: QuizMode;
  timeLeft: number | null;
  formatTime: (seconds: number | null | undefined) => string;
  subjects: readonly QuizSubjectSummary[];
  currentSubjectIndex: number;
  onSelectSubject: (index: number) => void;
  question: QuizQuestion;
  questionIndex: number;
  questionCount: number;
  subjectName: string;
  subjectYear?: number | null;
  questions: readonly QuizQuestion[];
  /** The current subject's answers: question index → chosen option index. */
  answers: Readonly<Record<string, number>>;
  selectedIndex: number | undefined;
  isFlagged: (question: QuizQuestion) => boolean;
  flaggedCurrent: boolean;
  onToggleFlag: () => void;
  onSelectOption: (index: number) => void;
  onNext: () => void;
  onPrev: () => void;
  onJump: (index: number) => void;
  /** Submits without asking; the layout asks first. */
  onSubmit: () => void;
  isSubmitting: boolean;
  /** The engine's label: "Check answer" or "Next". */
  nextLabel: string;
  reveal: boolean;
  isOptionCorrect: (index: number) => boolean;
  showExplanation: boolean;
  mainImageUrl: string | null;
  imagePos: string;
  explanationImageUrl: string | null;
  resolveMediaUrl: (value: unknown) => string | null;
  onLeave: () => void;
  onToggleCalculator: () => void;
  /** The quiz was submitted: answers are fixed and the result is one press away. */
  submitted?: boolean;
  onShowResult?: () => void;
  /** The engine asks for the submit dialog (Next on an exam's last question). */
  submitAsked?: boolean;
  onDismissSubmitAsk?: () => void;
  /** The quiz is the screen shown: keys act and toasts keep below its top bars only then. */
  screenShown?: boolean;
}

/** The engine's state and actions for the shown question, as both layouts take them. */
export function quizLayoutProps(engine: QuizEngine, question: QuizQuestion, screenShown: boolean): QuizLayoutProps {
  return {
    mode: engine.mode,
    timeLeft: engine.timeLeft,
    formatTime: engine.formatTime,
    subjects: engine.subjects,
    currentSubjectIndex: engine.currentSubjectIndex,
    onSelectSubject: engine.onSelectSubject,
    question,
    questionIndex: engine.questionIndex,
    questionCount: engine.questionCount,
    subjectName: engine.subjectName,
    subjectYear: engine.subjectYear,
    questions: engine.questions,
    answers: engine.answers,
    selectedIndex: engine.selectedIndex,
    isFlagged: engine.isFlagged,
    flaggedCurrent: engine.flaggedCurrent,
    onToggleFlag: engine.onToggleFlag,
    onSelectOption: engine.onSelectOption,
    onNext: engine.onNext,
    onPrev: engine.onPrev,
    onJump: engine.onJump,
    onSubmit: () => {
      void engine.onSubmit();
    },
    isSubmitting: engine.isSubmitting,
    nextLabel: engine.nextLabel,
    reveal: engine.reveal,
    isOptionCorrect: engine.isOptionCorrect,
    showExplanation: engine.showExplanation,
    mainImageUrl: engine.mainImageUrl,
    imagePos: engine.imagePos,
    explanationImageUrl: engine.explanationImageUrl,
    resolveMediaUrl: engine.resolveMediaUrl,
    onLeave: engine.onLeave,
    onToggleCalculator: engine.onToggleCalculator,
    submitted: engine.submitted,
    onShowResult: engine.onShowResult,
    submitAsked: engine.submitAsked,
    onDismissSubmitAsk: engine.onDismissSubmitAsk,
    screenShown,
  };
}
