// The quiz engine's state and rules as a reducer: events in, state out, with no clock, storage,
// network or React. Time comes in on the events (`at`, the clock's reading, and the seconds left
// the hook works out from the deadline). What a transition needs done outside (send the answers,
// show a toast, flag a question) it adds to `effects`; the hook carries those out and takes them
// with `effectsTaken`, so each is done exactly once.
import { idText } from '../shell/ids';
import type { QuizSnapshot } from '../shell/storage/resumeStore';
import type { ToastMessage } from '../shell/toast';
import {
  buildCorrections,
  buildSnapshot,
  buildSubmission,
  chosenIndex,
  clockStart,
  type LoadedQuestions,
  type LocalTally,
  localTally,
  type RestoredQuiz,
  resultFigures,
  subjectList,
} from './quizRules';
import type { CorrectionItem, QuizAnswers, QuizMode, QuizQuestion, QuizResult, QuizResultFigures, QuizRouteParams, QuizSubjectEntry, QuizSubmission } from './types';

/** The details a flag keeps about where its question was seen. */
export interface QuizFlagDetails {
  subjectId: string;
  subjectName: string;
  year: number | null;
}

/** What the report sheet is opened with for the shown question. */
export interface QuizReportRequest {
  questionId: string | null;
  subjectName: string;
  year: number | null;
  position: number;
  total: number;
  questionText: string;
}

export interface QuizState {
  mode: QuizMode;
  /** The route's subjects, in quiz order. */
  subjects: QuizSubjectEntry[];
  /** True until the quiz has been obtained (or its start has failed). */
  loading: boolean;
  quizId: string | null;
  /** Subject id -> its questions; null until a quiz is obtained. */
  questions: Record<string, QuizQuestion[]> | null;
  answers: QuizAnswers;
  /** Subject id -> the question shown in it. */
  positions: Record<string, number>;
  currentSubjectIndex: number;
  /** Subject id -> milliseconds the exam clock ran while it was shown. */
  spentMs: Record<string, number>;
  /** The clock reading up to which `spentMs` is counted; null until the quiz is there. */
  lastMark: number | null;
  /** Seconds on the exam clock; null in practice. */
  timeLeft: number | null;
  /** The exam's time is up: the answers stay as they are from here on. */
  expired: boolean;
  /** Practice: the shown question has been checked. */
  checked: boolean;
  submitting: boolean;
  submitted: boolean;
  /**
   * The answers could not reach the backend and wait on the device to be handed in when it can
   * be reached: they stay as they are (`submitting` stays set), the clock stops and nothing more
   * is saved.
   */
  handInKept: boolean;
  result: QuizResult | null;
  figures: QuizResultFigures | null;
  resultShown: boolean;
  calculatorOpen: boolean;
  report: QuizReportRequest | null;
  /** Next on an exam's last question: the layout asks before anything is sent. */
  submitAsked: boolean;
  /** What the hook is still to carry out, oldest first. */
  effects: readonly QuizEffect[];
}

export type QuizEffect =
  /** Send the answers of quiz `quizId`; the state is already `submitting`. */
  | { type: 'send'; quizId: string }
  /** Show a toast, after writing `log` to the console when there is one. */
  | { type: 'toast'; message: ToastMessage; log?: string }
  /** Add the flag to the flag store. */
  | { type: 'flag'; question: QuizQuestion; details: QuizFlagDetails };

export type QuizEvent =
  /** The route's mode or subjects changed. */
  | { type: 'route'; mode: QuizMode; subjects: QuizSubjectEntry[] }
  /** The start request answered: the quiz's questions, or null when none came. */
  | { type: 'loaded'; at: number; quizId: string | null; quiz: LoadedQuestions | null }
  /** The quiz came from a saved snapshot. */
  | { type: 'resumed'; at: number; quiz: RestoredQuiz }
  | { type: 'startFailed' }
  /** The exam clock's check: `secondsLeft` as the deadline gives it at `at`. */
  | { type: 'tick'; at: number; secondsLeft: number }
  /** Count the time spent up to `at` (before a snapshot is taken). */
  | { type: 'accrue'; at: number }
  /** The clock stops (the screen's clock is torn down) with this many seconds left. */
  | { type: 'clockStopped'; secondsLeft: number | null }
  | { type: 'selectOption'; option: number }
  | { type: 'next'; at: number }
  | { type: 'prev'; at: number }
  | { type: 'jump'; index: number; at: number }
  | { type: 'selectSubject'; index: number; at: number }
  /** F on the shown question: `flagged` when the flag store has it already. */
  | { type: 'flag'; flagged: boolean }
  | { type: 'closeReport'; sent: boolean }
  | { type: 'toggleCalculator' }
  | { type: 'submit'; at: number }
  | { type: 'submitSucceeded'; result: QuizResult | null; tally: LocalTally }
  | { type: 'submitFailed'; at: number }
  /** The answers are kept on the device until the backend can be reached. */
  | { type: 'handInKept' }
  | { type: 'dismissSubmitAsk' }
  | { type: 'showResult' }
  | { type: 'hideResult' }
  | { type: 'effectsTaken' };

export const SELECT_OPTION_TOAST: ToastMessage = { type: 'info', text1: 'Select an Option', text2: 'Please select an answer to check.' };
export const REPORT_THANKS_TOAST: ToastMessage = { type: 'success', text1: 'Thanks for reporting it', text2: 'Send the message in WhatsApp, then come back here.' };
export const NO_QUIZ_ID_TOAST: ToastMessage = { type: 'error', text1: 'Quiz not handed in', text2: 'Mentorvale has no record of this quiz starting, so it cannot be handed in. Go back and start it again.' };
const nextSubjectToast = (name: string): ToastMessage => ({ type: 'info', text1: 'Next Subject', text2: `Switched to ${name}` });

const NO_EFFECTS: readonly QuizEffect[] = [];
const NO_QUESTIONS: QuizQuestion[] = [];
const NO_ANSWERS: Record<string, number> = {};

/** The state before the quiz is obtained, from the route (and its subjects, when already listed). */
export function initialQuizState(params: QuizRouteParams, subjects: QuizSubjectEntry[] = subjectList(params.subjects, params.originalSubjects)): QuizState {
  const mode: QuizMode = params.mode === 'exam' ? 'exam' : 'practice';
  return {
    mode,
    subjects,
    loading: true,
    quizId: null,
    questions: null,
    answers: {},
    positions: {},
    currentSubjectIndex: 0,
    spentMs: {},
    lastMark: null,
    timeLeft: mode === 'exam' ? clockStart(params) : null,
    expired: false,
    checked: false,
    submitting: false,
    submitted: false,
    handInKept: false,
    result: null,
    figures: null,
    resultShown: false,
    calculatorOpen: false,
    report: null,
    submitAsked: false,
    effects: NO_EFFECTS,
  };
}

// --- selectors ---

export const currentSubject = (s: QuizState): QuizSubjectEntry | undefined => s.subjects[s.currentSubjectIndex];

/** The current subject's questions. */
export function shownQuestions(s: QuizState): QuizQuestion[] {
  const subject = currentSubject(s);
  return (subject && s.questions?.[subject._id]) ?? NO_QUESTIONS;
}

/** The index of the shown question within its subject. */
export function shownIndex(s: QuizState): number {
  const subject = currentSubject(s);
  return subject ? (s.positions[subject._id] ?? 0) : 0;
}

/** The shown question; null when there is none (the "No Questions Available" view). */
export const shownQuestion = (s: QuizState): QuizQuestion | null => shownQuestions(s)[shownIndex(s)] ?? null;

/** The current subject's answers: question index -> option index. */
export function shownAnswers(s: QuizState): Record<string, number> {
  const subject = currentSubject(s);
  return (subject && s.answers[subject._id]) ?? NO_ANSWERS;
}

/** The chosen option of the shown question, or undefined. */
export function selectedOption(s: QuizState): number | undefined {
  const subject = currentSubject(s);
  const question = shownQuestion(s);
  return subject && question ? chosenIndex(s.answers, subject._id, shownIndex(s), question) : undefined;
}

/** The clock as drawn: seconds in an exam, null in practice. */
export const clockShown = (s: QuizState): number | null => (s.mode === 'exam' ? s.timeLeft : null);

/** Practice, shown question checked: the right answer and the explanation are shown. */
export const revealed = (s: QuizState): boolean => s.mode === 'practice' && s.checked;

export const nextLabelOf = (s: QuizState): 'Check answer' | 'Next' => (s.mode === 'practice' && !s.checked && !s.submitted ? 'Check answer' : 'Next');

/**
 * Nothing changes the answers once a submission is under way or done, nor once the exam's time
 * is up, even while a failed automatic submission waits for the student to try again.
 */
export const answersLocked = (s: QuizState): boolean => s.submitted || s.submitting || s.expired;

/** A snapshot is worth saving: a quiz with questions that has not been submitted. */
export const canSave = (s: QuizState): boolean => !s.submitted && !s.handInKept && !s.resultShown && s.quizId !== null && s.questions !== null && Object.keys(s.questions).length > 0;

/** The local tally and the submit body of the answers as they stand. */
export function submissionOf(s: QuizState): { tally: LocalTally; submission: QuizSubmission } {
  const tally = localTally(s.subjects, s.questions ?? {}, s.answers);
  return { tally, submission: buildSubmission(s.mode, s.subjects, tally, s.spentMs) };
}

/** What the resume store keeps, with the seconds left as the clock gives them now. */
export function snapshotOf(s: QuizState, timeLeft: number | null, params: QuizRouteParams): QuizSnapshot {
  return buildSnapshot({
    quizId: s.quizId ?? '',
    questions: s.questions ?? {},
    answers: s.answers,
    positions: s.positions,
    currentSubjectIndex: s.currentSubjectIndex,
    spentMs: s.spentMs,
    timeLeft,
    subjects: s.subjects,
    params,
  });
}

/** The review's items: every question with its answer and the marking. */
export const reviewItems = (s: QuizState): CorrectionItem[] => buildCorrections(s.subjects, s.questions ?? {}, s.answers, s.result);

// Fields the layouts never draw: a change in them alone needs no redrawing.
const UNDRAWN: ReadonlySet<string> = new Set<keyof QuizState>(['spentMs', 'lastMark', 'effects']);

/** Whether `after` draws anything differently from `before`. */
export function drawsDifferently(before: QuizState, after: QuizState): boolean {
  if (before === after) return false;
  for (const key of Object.keys(after) as (keyof QuizState)[]) {
    if (!UNDRAWN.has(key) && before[key] !== after[key]) return true;
  }
  return false;
}

// --- transitions ---

const withEffect = (s: QuizState, effect: QuizEffect): QuizState => ({ ...s, effects: [...s.effects, effect] });

/** Adds the time since the last mark to the subject shown, while the exam's clock counts for it. */
function accrue(s: QuizState, at: number): QuizState {
  if (s.lastMark === null || s.lastMark === at) return s;
  const passed = Math.max(0, at - s.lastMark);
  const subject = currentSubject(s);
  if (s.mode !== 'exam' || s.submitting || s.submitted || s.loading || !subject || passed === 0 || s.expired) return { ...s, lastMark: at };
  return { ...s, lastMark: at, spentMs: { ...s.spentMs, [subject._id]: (s.spentMs[subject._id] ?? 0) + passed } };
}

/** Shows question `index` (or the saved position) of subject `subjectIndex`, clearing the check. */
function show(before: QuizState, at: number, subjectIndex: number, index?: number): QuizState {
  const s = accrue(before, at);
  const target = s.subjects[subjectIndex];
  if (!target) return s;
  const positions = index === undefined ? s.positions : { ...s.positions, [target._id]: index };
  return { ...s, currentSubjectIndex: subjectIndex, positions, checked: false };
}

/** Starts a submission unless one is under way or done; without a quiz id there is nothing to send. */
function beginSubmission(before: QuizState, at: number): QuizState {
  if (before.submitting || before.submitted) return before;
  const s = accrue(before, at);
  if (s.quizId === null) return withEffect({ ...s, checked: false }, { type: 'toast', message: NO_QUIZ_ID_TOAST, log: 'No Quiz ID found. Cannot submit.' });
  return withEffect({ ...s, submitting: true, checked: false }, { type: 'send', quizId: s.quizId });
}

/** The quiz is there: the clock counts from now, and an exam whose time ran out meanwhile is sent. */
function arrived(s: QuizState, at: number): QuizState {
  const ready: QuizState = { ...s, loading: false, lastMark: at };
  return ready.expired && ready.quizId !== null ? beginSubmission(ready, at) : ready;
}

/** The time is up: nothing more is counted or answered; a quiz that is there is sent. */
function expire(s: QuizState, at: number): QuizState {
  const expired: QuizState = { ...s, expired: true, timeLeft: 0 };
  // Without a quiz (still loading, or the "No Questions Available" view) there is nothing to send.
  return !expired.loading && expired.quizId !== null ? beginSubmission(expired, at) : expired;
}

function next(s: QuizState, at: number): QuizState {
  // A submitted quiz can still be looked through; only a submission in flight holds the view.
  if (s.submitting && !s.submitted) return s;
  const subject = currentSubject(s);
  const question = shownQuestion(s);
  if (!subject || !question) return s;
  const index = shownIndex(s);
  if (s.mode === 'practice' && !s.checked && !s.submitted) {
    return chosenIndex(s.answers, subject._id, index, question) !== undefined ? { ...s, checked: true } : withEffect(s, { type: 'toast', message: SELECT_OPTION_TOAST });
  }
  if (index < shownQuestions(s).length - 1) return show(s, at, s.currentSubjectIndex, index + 1);
  const nextSubject = s.subjects[s.currentSubjectIndex + 1];
  if (nextSubject) return withEffect(show(s, at, s.currentSubjectIndex + 1), { type: 'toast', message: nextSubjectToast(nextSubject.name) });
  if (s.submitted) return s;
  // One stray key on an exam's last question never ends a timed paper: it asks. Practice sends.
  return s.mode === 'exam' ? { ...s, submitAsked: true } : beginSubmission(s, at);
}

function selectOption(s: QuizState, option: number): QuizState {
  if (answersLocked(s)) return s;
  const subject = currentSubject(s);
  if (!subject || !shownQuestion(s)?.options[option]) return s;
  if (s.mode === 'practice' && s.checked) return s;
  return { ...s, answers: { ...s.answers, [subject._id]: { ...s.answers[subject._id], [shownIndex(s)]: option } } };
}

function flag(s: QuizState, flagged: boolean): QuizState {
  const subject = currentSubject(s);
  const question = shownQuestion(s);
  if (!subject || !question) return s;
  const year = subject.year ?? null;
  const id = question.id ?? question._id;
  const report: QuizReportRequest = {
    questionId: id === undefined ? null : idText(id),
    subjectName: subject.name,
    year,
    position: shownIndex(s) + 1,
    total: shownQuestions(s).length,
    questionText: question.question,
  };
  // F flags a question and opens the report; it never takes a flag away.
  const opened: QuizState = { ...s, report };
  return flagged ? opened : withEffect(opened, { type: 'flag', question, details: { subjectId: subject._id, subjectName: subject.name, year } });
}

export function quizReducer(s: QuizState, event: QuizEvent): QuizState {
  switch (event.type) {
    case 'route':
      return s.mode === event.mode && s.subjects === event.subjects ? s : { ...s, mode: event.mode, subjects: event.subjects };
    case 'loaded': {
      const { quiz } = event;
      if (!quiz) return arrived(s, event.at);
      return arrived({ ...s, quizId: event.quizId, questions: quiz.questions, positions: quiz.positions, answers: quiz.answers, spentMs: {}, currentSubjectIndex: 0 }, event.at);
    }
    case 'resumed': {
      const { quiz } = event;
      return arrived(
        { ...s, quizId: quiz.quizId || null, questions: quiz.questions, positions: quiz.positions, answers: quiz.answers, spentMs: quiz.spentMs, currentSubjectIndex: quiz.currentSubjectIndex },
        event.at,
      );
    }
    case 'startFailed':
      return s.loading ? { ...s, loading: false } : s;
    case 'tick': {
      if (s.mode !== 'exam' || s.submitted || s.expired || s.handInKept) return s;
      const counted = accrue(s, event.at);
      if (event.secondsLeft <= 0) return expire(counted, event.at);
      return event.secondsLeft === counted.timeLeft ? counted : { ...counted, timeLeft: event.secondsLeft };
    }
    case 'accrue':
      return accrue(s, event.at);
    case 'clockStopped':
      return s.timeLeft === event.secondsLeft ? s : { ...s, timeLeft: event.secondsLeft };
    case 'selectOption':
      return selectOption(s, event.option);
    case 'next':
      return next(s, event.at);
    case 'prev': {
      const index = shownIndex(s);
      return index > 0 ? show(s, event.at, s.currentSubjectIndex, index - 1) : s;
    }
    case 'jump': {
      const { index } = event;
      return index !== shownIndex(s) && index >= 0 && index < shownQuestions(s).length ? show(s, event.at, s.currentSubjectIndex, index) : s;
    }
    case 'selectSubject': {
      const { index } = event;
      return index >= 0 && index < s.subjects.length && index !== s.currentSubjectIndex ? show(s, event.at, index) : s;
    }
    case 'flag':
      return flag(s, event.flagged);
    case 'closeReport': {
      const closed = s.report === null ? s : { ...s, report: null };
      return event.sent ? withEffect(closed, { type: 'toast', message: REPORT_THANKS_TOAST }) : closed;
    }
    case 'toggleCalculator':
      return { ...s, calculatorOpen: !s.calculatorOpen };
    case 'submit':
      return beginSubmission(s, event.at);
    case 'submitSucceeded': {
      if (!s.submitting || s.submitted) return s;
      const figures = resultFigures(event.result, event.tally, s.subjects, s.questions ?? {});
      // `submitting` stays set: nothing is sent twice.
      return { ...s, submitted: true, handInKept: false, result: event.result, figures, resultShown: true, report: null };
    }
    case 'submitFailed':
      // The clock counts again from the failure, for a retry.
      return s.submitting && !s.submitted ? { ...s, submitting: false, handInKept: false, lastMark: event.at } : s;
    case 'handInKept':
      return s.submitting && !s.submitted && !s.handInKept ? { ...s, handInKept: true } : s;
    case 'dismissSubmitAsk':
      return s.submitAsked ? { ...s, submitAsked: false } : s;
    case 'showResult':
      return s.submitted && !s.resultShown ? { ...s, resultShown: true } : s;
    case 'hideResult':
      return s.resultShown ? { ...s, resultShown: false } : s;
    case 'effectsTaken':
      return s.effects.length === 0 ? s : { ...s, effects: NO_EFFECTS };
  }
}
