// The quiz's backend paths: starting a quiz and submitting it. Replies are read once here, so the
// engine sees a QuizSession and a QuizResult whatever the backend left out.
import { apiClient } from '../shell/session/apiClient';
import { type Id, idText, pathId } from '../shell/ids';
import { isRecord, type JsonRecord } from '../shell/json';
import type { StartBody } from './quizRules';
import type { QuizDetailedResult, QuizGroup, QuizMode, QuizResult, QuizSession, QuizSubjectResult, QuizSubmission } from './types';

export const START_TIMEOUT_MS = 12_000;

const text = (value: unknown): string => (typeof value === 'string' ? value : typeof value === 'number' ? String(value) : '');
const idOf = (value: unknown): Id | undefined => (typeof value === 'string' || typeof value === 'number' ? value : undefined);
const number = (value: unknown): number => (typeof value === 'number' && Number.isFinite(value) ? value : Number(value));
const mode = (value: unknown): QuizMode => (value === 'exam' ? 'exam' : 'practice');

function group(record: JsonRecord): QuizGroup {
  return {
    subjectId: idOf(record.subjectId) ?? '',
    name: text(record.name),
    year: typeof record.year === 'number' ? record.year : null,
    numberOfQuestions: number(record.numberOfQuestions),
    questions: Array.isArray(record.questions) ? record.questions.filter(isRecord) : [],
  };
}

/** A started quiz from any record; its groups stay an empty list when it has none. */
export function normaliseSession(record: JsonRecord): QuizSession {
  const id = idOf(record.id);
  const otherId = idOf(record._id);
  return {
    id: id === undefined || id === '' ? (otherId === undefined ? '' : idText(otherId)) : idText(id),
    ...(otherId === undefined ? {} : { _id: idText(otherId) }),
    mode: mode(record.mode),
    durationInMinutes: typeof record.durationInMinutes === 'number' ? record.durationInMinutes : null,
    totalQuestions: number(record.totalQuestions),
    groupedQuestions: Array.isArray(record.groupedQuestions) ? record.groupedQuestions.filter(isRecord).map(group) : [],
    startedAt: text(record.startedAt),
    ...(typeof record.secondsLeft === 'number' && Number.isFinite(record.secondsLeft) ? { secondsLeft: record.secondsLeft } : {}),
    ...(record.offline === true ? { offline: true as const } : {}),
  };
}

/** The quiz of a start reply: its `quiz`, or the reply itself when it carries `_id`; else none. */
export function sessionFromStartReply(data: unknown): QuizSession | null {
  if (!isRecord(data)) return null;
  if (isRecord(data.quiz)) return normaliseSession(data.quiz);
  return idOf(data._id) === undefined ? null : normaliseSession(data);
}

function subjectResult(record: JsonRecord): QuizSubjectResult {
  return {
    subjectId: idOf(record.subjectId) ?? '',
    subjectName: text(record.subjectName),
    score: number(record.score),
    outOf: number(record.outOf),
    timeSpentSeconds: number(record.timeSpentSeconds),
  };
}

function detailedResult(record: JsonRecord): QuizDetailedResult {
  return {
    questionId: idOf(record.questionId) ?? '',
    userAnswer: typeof record.userAnswer === 'string' ? record.userAnswer : null,
    correctAnswer: text(record.correctAnswer),
    ...(typeof record.isCorrect === 'boolean' ? { isCorrect: record.isCorrect } : {}),
    explanation: text(record.explanation),
    options: Array.isArray(record.options) ? (record.options as QuizDetailedResult['options']) : [],
    explanationImage: (record.explanationImage ?? null) as QuizDetailedResult['explanationImage'],
  };
}

/** A marking as the engine reads it; the per-subject and per-question lists only when it gave them. */
export function normaliseResult(value: unknown): QuizResult | null {
  if (!isRecord(value)) return null;
  return {
    quizId: text(value.quizId),
    mode: mode(value.mode),
    totalScore: number(value.totalScore),
    totalQuestions: number(value.totalQuestions),
    totalPercentage: number(value.totalPercentage),
    totalTimeSpentSeconds: number(value.totalTimeSpentSeconds),
    completedAt: text(value.completedAt),
    ...(Array.isArray(value.subjectResults) ? { subjectResults: value.subjectResults.filter(isRecord).map(subjectResult) } : {}),
    ...(Array.isArray(value.detailedResults) ? { detailedResults: value.detailedResults.filter(isRecord).map(detailedResult) } : {}),
    ...(value.offline === true ? { offline: true as const } : {}),
  };
}

export const quizService = {
  /** Starts a quiz; a time-out (in ms) is given when the offline packs can stand in. */
  async start(body: StartBody, timeoutMs?: number): Promise<QuizSession | null> {
    const reply = await apiClient.post('/quiz/start', body, timeoutMs === undefined ? undefined : { timeoutMs });
    return sessionFromStartReply(reply.data);
  },

  async submit(quizId: Id, submission: QuizSubmission): Promise<QuizResult | null> {
    const reply = await apiClient.post(`/quiz/${pathId(quizId)}/submit`, submission);
    return normaliseResult(isRecord(reply.data) ? reply.data.result : undefined);
  },
};

export type QuizService = typeof quizService;
