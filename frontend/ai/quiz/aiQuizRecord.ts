// The quiz records the study bot makes, as the backend sends them, read once into clean shapes.
// Nothing in a reply is trusted: a question the player cannot ask is left out here, so no screen
// ever meets a question without options or with an answer that is not one of them.
import { isRecord } from '../../shell/json';

export interface AiQuizQuestion {
  /** May hold TeX and the tags the question text renderer accepts. */
  question: string;
  /** Shown with the letters A to D. */
  options: string[];
  /** The index of the right option. */
  answer: number;
  explanation: string;
  /** Set on the past questions of a guest quiz. */
  year?: string;
}

export interface AiQuizRecord {
  id: string;
  title: string;
  subject?: string;
  questions: AiQuizQuestion[];
  /** How many questions the student asked for; notes too thin for it give fewer. */
  requestedCount?: number;
}

export interface AiQuizSummary {
  id: string;
  title: string;
  questionCount: number;
  /** The best number right so far; null when never taken. */
  bestScore: number | null;
  /** "photo", "pdf", or another value for typed text. */
  source: string;
}

export interface AiQuizJob {
  id: string;
  /** "reading", "writing", "failed", "done", or another value while it waits. */
  status: string;
  pagesDone: number | null;
  pagesTotal: number | null;
  error: string | null;
}

export const OPTION_LETTERS = ['A', 'B', 'C', 'D'] as const;

const text = (value: unknown): string => (typeof value === 'string' ? value : typeof value === 'number' && Number.isFinite(value) ? String(value) : '');
const count = (value: unknown): number | null => (typeof value === 'number' && Number.isFinite(value) && value >= 0 ? Math.floor(value) : null);

/** One question the player can ask: two to four option texts and an answer among them; otherwise null. */
export function playableQuestion(value: unknown): AiQuizQuestion | null {
  if (!isRecord(value) || !Array.isArray(value.options)) return null;
  const options = (value.options as unknown[]).slice(0, OPTION_LETTERS.length).map(text);
  const answer = value.answer;
  if (options.length < 2 || typeof answer !== 'number' || !Number.isInteger(answer) || answer < 0 || answer >= options.length) return null;
  const year = text(value.year).trim();
  return {
    question: text(value.question),
    options,
    answer,
    explanation: text(value.explanation),
    ...(year ? { year } : {}),
  };
}

/** A quiz with its playable questions in order; null when the value is not a quiz record at all. */
export function quizRecord(value: unknown): AiQuizRecord | null {
  if (!isRecord(value)) return null;
  const questions = Array.isArray(value.questions) ? (value.questions as unknown[]).map(playableQuestion).filter((question) => question !== null) : [];
  const subject = text(value.subject).trim();
  const requested = value.requestedCount;
  const requestedCount = typeof requested === 'number' && Number.isInteger(requested) && requested > 0 ? requested : null;
  return { id: text(value.id), title: text(value.title), ...(subject ? { subject } : {}), questions, ...(requestedCount !== null ? { requestedCount } : {}) };
}

function summary(value: unknown): AiQuizSummary | null {
  if (!isRecord(value)) return null;
  const id = text(value.id);
  if (id === '') return null;
  return {
    id,
    title: text(value.title),
    questionCount: count(value.questionCount) ?? 0,
    bestScore: count(value.bestScore),
    source: text(value.source),
  };
}

/** The rows of a list reply; an entry without an id is left out. */
export function quizSummaries(reply: unknown): AiQuizSummary[] {
  const list = isRecord(reply) ? reply.quizzes : undefined;
  return Array.isArray(list) ? (list as unknown[]).map(summary).filter((row) => row !== null) : [];
}

/** A job record; null when the value has no id to poll with. */
export function quizJob(value: unknown): AiQuizJob | null {
  if (!isRecord(value)) return null;
  const id = text(value.id);
  if (id === '') return null;
  const error = text(value.error).trim();
  return { id, status: text(value.status), pagesDone: count(value.pagesDone), pagesTotal: count(value.pagesTotal), error: error || null };
}
