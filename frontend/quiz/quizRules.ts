// The quiz engine's rules, free of React and timers: the subject list, the questions of a started
// quiz, the local tally and the submission, the result figures and weak topics, the review items,
// the snapshot, the clock's text and the start failure's message.
import { errorStatus, isOfflineError } from '../shell/session/apiClient';
import { getErrorMessage } from '../shell/session/errorMessage';
import { type Id, idText, sameId } from '../shell/ids';
import { isRecord, numberOrZero } from '../shell/json';
import type { QuizSnapshot } from '../shell/storage/resumeStore';
import type { ToastMessage } from '../shell/toast';
import type { FlushFailure } from '../offline/offlineQuizRules';
import { displaySubjectName } from '../shell/subjects';
import { isOptionCorrect, normaliseQuestion } from './quizQuestion';
import type {
  CorrectionItem,
  QuizAnswers,
  QuizMode,
  QuizQuestion,
  QuizResult,
  QuizResultFigures,
  QuizRouteParams,
  QuizSession,
  QuizSubject,
  QuizSubjectEntry,
  QuizSubjectSummary,
  QuizSubmission,
  ResultSubjectRow,
  WeakTopic,
} from './types';

export const UNKNOWN_SUBJECT = 'Unknown';
export const NO_QUESTIONS_MESSAGE = 'This quiz came back with no questions, and none are saved on this device. Choose another subject or year and try again.';
export const START_FALLBACK_MESSAGE = 'Failed to connect to server.';
export const NOT_ENOUGH_MESSAGE = 'There are not enough questions for what you chose. Please try fewer questions or another year.';
/** Under the result of an exam that the clock handed in. */
export const TIME_UP_NOTE = 'The time was up, so the paper was handed in with the answers given by then.';
export const WARNING_SECONDS = 300;
export const DANGER_SECONDS = 60;
export const MAX_WEAK_TOPICS = 3;

function recordName(record: unknown): { id: Id; name: unknown } | null {
  if (!isRecord(record)) return null;
  const id = record.id ?? record._id;
  return typeof id === 'string' || typeof id === 'number' ? { id, name: record.name } : null;
}

/** The quiz's subjects in route order, named from `originalSubjects` ("Unknown" without a match). */
export function subjectList(subjects: unknown, originalSubjects: unknown): QuizSubjectEntry[] {
  if (!Array.isArray(subjects) || !Array.isArray(originalSubjects)) return [];
  const named = originalSubjects.map(recordName).filter((record) => record !== null);
  return subjects.filter(isRecord).flatMap((subject) => {
    const id: unknown = subject.subjectId;
    if (typeof id !== 'string' && typeof id !== 'number') return [];
    const name = named.find((record) => sameId(record.id, id))?.name;
    const year: unknown = subject.year;
    const shown = typeof name === 'string' ? displaySubjectName(name) : '';
    return [{ _id: idText(id), name: shown !== '' ? shown : UNKNOWN_SUBJECT, ...(typeof year === 'number' ? { year } : {}) }];
  });
}

/** Subject id -> name of each record that names a subject, for the offline quiz. */
export function subjectNames(originalSubjects: unknown): Record<string, string> {
  const names: Record<string, string> = {};
  for (const record of Array.isArray(originalSubjects) ? originalSubjects.map(recordName) : []) {
    if (record && typeof record.name === 'string') names[idText(record.id)] = displaySubjectName(record.name);
  }
  return names;
}

export interface StartBody {
  mode: QuizMode;
  subjects: QuizSubject[];
  durationInMinutes: number;
}

export function startBody(params: Pick<QuizRouteParams, 'mode' | 'subjects' | 'duration'>): StartBody {
  const minutes = Math.trunc(numberOrZero(params.duration));
  return { mode: params.mode, subjects: params.subjects, durationInMinutes: params.mode === 'exam' ? minutes : 0 };
}

/** The quiz's id: its `id`, else its `_id`; null when it has neither. */
export function quizIdOf(quiz: Pick<QuizSession, 'id' | '_id'>): string | null {
  const id = quiz.id || quiz._id;
  return id ? idText(id) : null;
}

export interface LoadedQuestions {
  questions: Record<string, QuizQuestion[]>;
  positions: Record<string, number>;
  answers: QuizAnswers;
}

/** Each subject's questions from the started quiz's groups, normalised; throws when there are no groups. */
export function questionsFromQuiz(quiz: QuizSession, subjects: readonly QuizSubjectEntry[]): LoadedQuestions {
  const groups = quiz.groupedQuestions;
  if (!Array.isArray(groups) || groups.length === 0) throw new Error(NO_QUESTIONS_MESSAGE);
  const loaded: LoadedQuestions = { questions: {}, positions: {}, answers: {} };
  for (const subject of subjects) {
    const group = groups.find((candidate) => isRecord(candidate) && sameId(candidate.subjectId, subject._id));
    const raw = group && Array.isArray(group.questions) ? group.questions.filter(isRecord) : [];
    if (raw.length === 0) console.warn(`No questions found for subject ${subject._id}`);
    loaded.questions[subject._id] = raw.map(normaliseQuestion);
    loaded.positions[subject._id] = 0;
    loaded.answers[subject._id] = {};
  }
  return loaded;
}

export interface SubjectTally {
  id: string;
  name: string;
  questions: number;
  right: number;
  answered: number;
  /** round(right / questions x 100); 0 without questions. */
  percentage: number;
}

export interface LocalTally {
  /** Question id -> chosen option text. */
  answers: Record<string, string>;
  subjects: SubjectTally[];
  finalScore: number;
  finalTotal: number;
  totalQuestions: number;
  correct: number;
  answered: number;
}

/** The chosen option of question `index` of a subject, or undefined when none (or none that exists). */
export function chosenIndex(answers: QuizAnswers, subjectId: string, index: number, question: QuizQuestion | undefined): number | undefined {
  const chosen = answers[subjectId]?.[index];
  return typeof chosen === 'number' && question?.options[chosen] !== undefined ? chosen : undefined;
}

/** Right, answered and percentage per subject (by id, so unnamed subjects never share a score). */
export function localTally(subjects: readonly QuizSubjectEntry[], questions: Record<string, QuizQuestion[]>, answers: QuizAnswers): LocalTally {
  const tally: LocalTally = { answers: {}, subjects: [], finalScore: 0, finalTotal: 100 * subjects.length, totalQuestions: 0, correct: 0, answered: 0 };
  for (const subject of subjects) {
    const list = questions[subject._id] ?? [];
    let right = 0;
    let answered = 0;
    list.forEach((question, index) => {
      const chosen = chosenIndex(answers, subject._id, index, question);
      if (chosen === undefined) return;
      answered += 1;
      if (question.id !== undefined) tally.answers[idText(question.id)] = question.options[chosen]?.text ?? '';
      if (isOptionCorrect(question, chosen)) right += 1;
    });
    const percentage = list.length > 0 ? Math.round((right / list.length) * 100) : 0;
    tally.subjects.push({ id: subject._id, name: subject.name, questions: list.length, right, answered, percentage });
    tally.finalScore += percentage;
    tally.totalQuestions += list.length;
    tally.correct += right;
    tally.answered += answered;
  }
  return tally;
}

/** The submit body: chosen texts by question id, and whole seconds per subject (0 in practice). */
export function buildSubmission(mode: QuizMode, subjects: readonly QuizSubjectEntry[], tally: LocalTally, spentMs: Record<string, number>): QuizSubmission {
  const timeSpentPerSubject: Record<string, number> = {};
  for (const subject of subjects) {
    timeSpentPerSubject[subject._id] = mode === 'exam' ? Math.floor(numberOrZero(spentMs[subject._id]) / 1000) : 0;
  }
  return { answers: tally.answers, timeSpentPerSubject };
}

/** The result view's figures from the local tally alone. */
export function localFigures(tally: LocalTally): QuizResultFigures {
  return {
    finalScore: tally.finalScore,
    finalTotal: tally.finalTotal,
    subjects: tally.subjects.map((subject) => ({
      name: subject.name,
      score: subject.percentage,
      outOf: subject.questions,
      correct: Math.round((subject.percentage / 100) * subject.questions),
    })),
    topics: [],
    totalQuestions: tally.totalQuestions,
    correct: tally.correct,
    answered: tally.answered,
    minutes: 0,
  };
}

/** The three subject-and-topic groups with the most wrong answers. */
export function weakTopics(result: Pick<QuizResult, 'detailedResults'>, subjects: readonly QuizSubjectEntry[], questions: Record<string, QuizQuestion[]>): WeakTopic[] {
  const where = new Map<string, { subjectId: string; subject: string; topic: string }>();
  for (const subject of subjects) {
    for (const question of questions[subject._id] ?? []) {
      if (question.id !== undefined && question.topic) where.set(idText(question.id), { subjectId: subject._id, subject: subject.name, topic: question.topic });
    }
  }
  const groups = new Map<string, WeakTopic>();
  for (const entry of Array.isArray(result.detailedResults) ? result.detailedResults : []) {
    if (!isRecord(entry) || (typeof entry.questionId !== 'string' && typeof entry.questionId !== 'number')) continue;
    const found = where.get(idText(entry.questionId));
    if (!found) continue;
    const key = JSON.stringify([found.subjectId, found.topic]);
    const group = groups.get(key) ?? { subject: found.subject, topic: found.topic, wrong: 0, total: 0 };
    group.total += 1;
    if (!entry.isCorrect) group.wrong += 1;
    groups.set(key, group);
  }
  return [...groups.values()]
    .filter((group) => group.wrong > 0)
    .sort((a, b) => b.wrong - a.wrong || b.wrong / b.total - a.wrong / a.total)
    .slice(0, MAX_WEAK_TOPICS);
}

/** The result view's figures: the marking's per-subject rows when it gave them, else the local tally. */
export function resultFigures(result: QuizResult | null, tally: LocalTally, subjects: readonly QuizSubjectEntry[], questions: Record<string, QuizQuestion[]>): QuizResultFigures {
  const rows = result?.subjectResults;
  if (!result || !Array.isArray(rows)) return localFigures(tally);
  const subjectRows: ResultSubjectRow[] = rows.filter(isRecord).map((row) => {
    const correct = numberOrZero(row.score);
    const outOf = numberOrZero(row.outOf);
    // The quiz's own name for the subject, so the result says what the tabs said.
    const rowId: unknown = row.subjectId;
    const own = typeof rowId === 'string' || typeof rowId === 'number' ? subjects.find((subject) => sameId(subject._id, rowId))?.name : undefined;
    const name = own ?? displaySubjectName(typeof row.subjectName === 'string' ? row.subjectName : '');
    return { name, correct, outOf, score: outOf > 0 ? Math.round((correct / outOf) * 100) : 0 };
  });
  return {
    finalScore: subjectRows.reduce((sum, row) => sum + row.score, 0),
    finalTotal: 100 * subjectRows.length,
    subjects: subjectRows,
    topics: weakTopics(result, subjects, questions),
    totalQuestions: numberOrZero(result.totalQuestions) || tally.totalQuestions,
    correct: numberOrZero(result.totalScore),
    answered: tally.answered,
    minutes: Math.round(numberOrZero(result.totalTimeSpentSeconds) / 60),
  };
}

/** One review item per question of every subject, in quiz order. */
export function buildCorrections(subjects: readonly QuizSubjectEntry[], questions: Record<string, QuizQuestion[]>, answers: QuizAnswers, result: QuizResult | null): CorrectionItem[] {
  const detailed = Array.isArray(result?.detailedResults) ? result.detailedResults.filter(isRecord) : [];
  const items: CorrectionItem[] = [];
  for (const subject of subjects) {
    (questions[subject._id] ?? []).forEach((question, index) => {
      const marked = question.id === undefined ? undefined : detailed.find((entry) => sameId(entry.questionId, question.id));
      const chosen = chosenIndex(answers, subject._id, index, question);
      // A marking that left a field out (read as empty text) falls back to the question's own.
      const correctAnswer = typeof marked?.correctAnswer === 'string' && marked.correctAnswer !== '' ? marked.correctAnswer : undefined;
      const explanation = typeof marked?.explanation === 'string' && marked.explanation !== '' ? marked.explanation : undefined;
      items.push({
        questionId: question.id,
        question: question.question,
        questionImage: question.questionImage,
        explanationImage: question.explanationImage,
        imagePosition: question.imagePosition,
        options: question.options,
        correctOption: correctAnswer ?? question.correctOption,
        explanation: explanation ?? question.explanation,
        userSelected: chosen === undefined ? null : (question.options[chosen]?.text ?? null),
        userSelectedIndex: chosen ?? -1,
        ...(typeof marked?.isCorrect === 'boolean' ? { serverCorrect: marked.isCorrect } : {}),
        subjectId: subject._id,
        subjectName: subject.name,
        topic: question.topic,
      });
    });
  }
  return items;
}

/** Whole minutes, a colon and two-digit seconds: 5,400 reads 90:00, 245 reads 4:05. */
export function formatTime(seconds: number | null | undefined): string {
  const whole = Math.max(0, Math.floor(numberOrZero(seconds)));
  return `${String(Math.floor(whole / 60))}:${String(whole % 60).padStart(2, '0')}`;
}

export type TimerLevel = 'normal' | 'warning' | 'danger';

export function timerLevel(seconds: number | null | undefined): TimerLevel {
  if (seconds === null || seconds === undefined) return 'normal';
  if (seconds <= DANGER_SECONDS) return 'danger';
  return seconds <= WARNING_SECONDS ? 'warning' : 'normal';
}

/** The clock's start value: the backend's `secondsLeft`, else the snapshot's, else the full time. */
export function clockStart(params: Pick<QuizRouteParams, 'startedQuiz' | 'resumeSnapshot' | 'duration'>): number {
  const fromBackend = params.startedQuiz?.secondsLeft;
  if (typeof fromBackend === 'number' && Number.isFinite(fromBackend)) return Math.max(0, fromBackend);
  const saved = params.resumeSnapshot?.timeLeft;
  // 0 is a real value: an exam saved as it ran out resumes expired, not with the full time.
  if (typeof saved === 'number' && Number.isFinite(saved)) return Math.max(0, saved);
  return Math.max(0, 60 * numberOrZero(params.duration));
}

/** The message of a start failure, with the set-up hint for a paper the bank cannot fill. */
export function startFailureMessage(error: unknown): string {
  const message = getErrorMessage(error, START_FALLBACK_MESSAGE);
  return errorStatus(error) === 400 && message.includes('available for subject') ? NOT_ENOUGH_MESSAGE : message;
}

/** A submission that got no answer names the connection, not the platform's own error text. */
export function submitFailureMessage(error: unknown): string {
  return isOfflineError(error) ? START_FALLBACK_MESSAGE : getErrorMessage(error, 'Please try again.');
}

/** The lasting notice on a paper whose answers wait on the device for the network. */
export const HAND_IN_KEPT_TEXT = 'Your answers are kept on this computer and will be handed in when you are back online';

/** What "Try again" on that notice says when the answers still could not be handed in. */
export function keptHandInToast(failure: FlushFailure): ToastMessage {
  const text2 =
    failure === 'server'
      ? 'The server could not take them just now. They are handed in by themselves as soon as it can.'
      : failure === 'signedOut'
        ? 'Sign in again, and they are handed in.'
        : failure === 'device'
          ? 'This computer could not read your kept answers just now. Try again.'
          : 'Connect to the internet and try again.';
  return { type: 'info', text1: 'Not handed in yet', text2 };
}

export interface RestoredQuiz extends LoadedQuestions {
  quizId: string;
  currentSubjectIndex: number;
  spentMs: Record<string, number>;
}

const recordOf = <T>(value: unknown, keep: (item: unknown) => item is T): Record<string, T> =>
  isRecord(value) ? (Object.fromEntries(Object.entries(value).filter(([, item]) => keep(item))) as Record<string, T>) : {};

const isIndex = (value: unknown): value is number => typeof value === 'number' && Number.isInteger(value) && value >= 0;

// A stored question is drawn as it is, so one that lost its shape is left out rather than drawn.
const isStoredQuestion = (item: unknown): item is QuizQuestion =>
  isRecord(item) && typeof item.question === 'string' && Array.isArray(item.options) && item.options.every(isRecord);

/** The quiz as a snapshot saved it, or null when it holds no questions. */
export function restoreSnapshot(snapshot: QuizSnapshot | undefined): RestoredQuiz | null {
  if (!isRecord(snapshot) || !isRecord(snapshot.questionsState)) return null;
  const questions = Object.fromEntries(
    Object.entries(recordOf(snapshot.questionsState, (item): item is unknown[] => Array.isArray(item))).map(([id, list]) => [id, list.filter(isStoredQuestion)]),
  );
  const spent = recordOf(snapshot.timeSpentPerSubject, (item): item is number => typeof item === 'number' && Number.isFinite(item) && item >= 0);
  const quizId: unknown = snapshot.quizId;
  return {
    quizId: typeof quizId === 'string' || typeof quizId === 'number' ? idText(quizId) : '',
    questions,
    positions: recordOf(snapshot.subjectQuestionIndices, isIndex),
    answers: Object.fromEntries(Object.entries(recordOf(snapshot.userAnswers, isRecord)).map(([id, chosen]) => [id, recordOf(chosen, isIndex)])),
    currentSubjectIndex: isIndex(snapshot.currentSubjectIndex) ? snapshot.currentSubjectIndex : 0,
    spentMs: Object.fromEntries(Object.entries(spent).map(([id, seconds]) => [id, seconds * 1000])),
  };
}

export interface SnapshotInput {
  quizId: string;
  questions: Record<string, QuizQuestion[]>;
  answers: QuizAnswers;
  positions: Record<string, number>;
  currentSubjectIndex: number;
  spentMs: Record<string, number>;
  timeLeft: number | null;
  subjects: readonly QuizSubjectEntry[];
  params: QuizRouteParams;
}

/** What the resume store keeps of an open quiz. */
export function buildSnapshot(input: SnapshotInput): QuizSnapshot {
  const { params } = input;
  const answered = Object.values(input.answers).reduce((sum, chosen) => sum + Object.keys(chosen).length, 0);
  const total = Object.values(input.questions).reduce((sum, list) => sum + list.length, 0);
  const timeSpentPerSubject = Object.fromEntries(Object.entries(input.spentMs).map(([id, ms]) => [id, Math.floor(ms / 1000)]));
  return {
    quizId: input.quizId,
    questionsState: input.questions,
    userAnswers: input.answers,
    subjectQuestionIndices: input.positions,
    currentSubjectIndex: input.currentSubjectIndex,
    timeSpentPerSubject,
    timeLeft: params.mode === 'exam' ? input.timeLeft : null,
    mode: params.mode,
    title: input.subjects.map((subject) => subject.name).join(' · '),
    answered,
    total,
    params: {
      subjects: params.subjects,
      originalSubjects: params.originalSubjects,
      mode: params.mode,
      duration: params.duration,
      ...(params.challengeId === undefined ? {} : { challengeId: params.challengeId }),
    },
  };
}

/** Per subject: id, name, number of questions and how many have a chosen option. */
export function subjectSummary(subjects: readonly QuizSubjectEntry[], questions: Record<string, QuizQuestion[]> | null, answers: QuizAnswers): QuizSubjectSummary[] {
  return subjects.map((subject) => {
    const list = questions?.[subject._id] ?? [];
    const answered = list.filter((question, index) => chosenIndex(answers, subject._id, index, question) !== undefined).length;
    return { id: subject._id, name: subject.name, total: list.length, answered };
  });
}
