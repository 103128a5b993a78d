// Plain rules of the offline quiz: which pack questions a subject takes, the quiz id, and the
// marking on the device into the shape the backend's marking has.
import { type Id, idText } from '../shell/ids';
import { isRecord, type JsonRecord, nonEmptyText } from '../shell/json';
import type { ImageRef, QuizDetailedResult, QuizMode, QuizOption, QuizResult, QuizSubject, QuizSubjectResult, QuizSubmission } from '../quiz/types';

export const NO_EXPLANATION = 'No explanation provided.';
export const PACK_UNREADABLE_MESSAGE = 'A downloaded subject could not be opened. Download it again in Offline downloads.';
export const RECORD_MISSING_MESSAGE = 'This offline quiz could not be found to mark.';

export function notDownloadedMessage(names: readonly string[]): string {
  const verb = names.length > 1 ? "aren't" : "isn't";
  return `You're offline, and ${names.join(', ')} ${verb} downloaded. Download subjects in Offline downloads to practise without data.`;
}

export function noQuestionsMessage(packName: string, year: number | null): string {
  return `There are no ${packName} questions${year === null ? '' : ` for ${String(year)}`} in your download.`;
}

/** What the device keeps of each question to mark it later. */
export interface AnswerKey {
  subjectId: number;
  answer: string;
  explanation: unknown;
  explanationImage: unknown;
  options: unknown;
}

export interface RecordSubject {
  subjectId: number;
  year: number | null;
  numberOfQuestions: number;
}

/** An offline quiz from its start until it is marked. */
export interface OfflineQuizRecord {
  id: string;
  mode: QuizMode;
  subjects: RecordSubject[];
  names: Record<string, string>;
  keys: Record<string, AnswerKey>;
  startedAt: string;
  durationInMinutes: number | null;
  /** The account signed in when the quiz began; null when none could be told. */
  account: string | null;
}

/** A finished quiz waiting to be sent, with the account that sat it. */
export interface OutboxEntry {
  clientQuizId: string;
  /**
   * The backend's id of a quiz it started and the device marked (its submission found no
   * network, or its reply was lost), so the backend counts the result as that quiz, once.
   */
  quizId?: string;
  account: string | null;
  mode: QuizMode;
  subjects: RecordSubject[];
  questions: number[];
  answers: Record<string, string>;
  startedAt: string;
  endedAt: string;
  durationInMinutes: number | null;
  timeSpentPerSubject: Record<string, number>;
  /** Subject id (as text) to its name, for the downloads screen. */
  names?: Record<string, string>;
  /** Sends the backend did not take for now. */
  attempts?: number;
  /** Milliseconds since the epoch before which it is not sent again. */
  nextTryAt?: number;
}

/** A finished quiz the backend refuses for good, kept with its reason. */
export interface RefusedEntry extends OutboxEntry {
  reason: string;
  /** ISO time of the refusal. */
  refusedAt: string;
}

/** The fields that stay on the device; the backend receives the rest. */
const DEVICE_FIELDS: readonly string[] = ['account', 'names', 'attempts', 'nextTryAt', 'reason', 'refusedAt'];

/** An entry as the backend receives it. */
export function sentForm(entry: OutboxEntry): Record<string, unknown> {
  return Object.fromEntries(Object.entries(entry).filter(([field]) => !DEVICE_FIELDS.includes(field)));
}

export const FIRST_RETRY_MS = 30_000;
export const LAST_RETRY_MS = 30 * 60_000;

/** The wait after the given number of sends not taken: 30 s, doubling, at most 30 min. */
export function retryDelay(attempts: number): number {
  return Math.min(LAST_RETRY_MS, FIRST_RETRY_MS * 2 ** Math.max(0, Math.min(attempts - 1, 20)));
}

/** The entry after one more send that the backend did not take. */
export function deferred(entry: OutboxEntry, nowMs: number): OutboxEntry {
  const attempts = (entry.attempts ?? 0) + 1;
  return { ...entry, attempts, nextTryAt: nowMs + retryDelay(attempts) };
}

export function isDue(entry: OutboxEntry, nowMs: number): boolean {
  return typeof entry.nextTryAt !== 'number' || !Number.isFinite(entry.nextTryAt) || entry.nextTryAt <= nowMs;
}

export const REFUSED_WITHOUT_REASON = 'The server did not accept this result.';

export interface SyncOutcome {
  accepted: Set<string>;
  refused: Map<string, string>;
  retry: Set<string>;
  /** The backend's marking of each accepted quiz that came with one. */
  results: Map<string, unknown>;
}

/** What a /quiz/sync reply says of a batch: taken (with the backend's result), refused for good (with the reason), or to try again. */
export function syncOutcome(batch: readonly OutboxEntry[], reply: unknown): SyncOutcome {
  const body = isRecord(reply) ? reply : {};
  const list = (value: unknown) => (Array.isArray(value) ? (value as unknown[]).filter(isRecord) : []);
  const sent = new Set(batch.map((entry) => entry.clientQuizId));
  const accepted = new Set<string>();
  const refused = new Map<string, string>();
  const results = new Map<string, unknown>();
  for (const item of list(body.results)) {
    if (typeof item.clientQuizId !== 'string' || !sent.has(item.clientQuizId)) continue;
    accepted.add(item.clientQuizId);
    if (isRecord(item.result)) results.set(item.clientQuizId, item.result);
  }
  for (const item of list(body.rejected)) {
    const id = item.clientQuizId;
    if (item.permanent !== true || typeof id !== 'string' || !sent.has(id) || accepted.has(id)) continue;
    refused.set(id, nonEmptyText(item.message) ?? REFUSED_WITHOUT_REASON);
  }
  // A rejection for now, or an entry the reply does not name, is tried again later.
  const retry = new Set([...sent].filter((id) => !accepted.has(id) && !refused.has(id)));
  return { accepted, refused, retry, results };
}

/**
 * Why a flush left quizzes unsent: no answer from the backend ("offline"), an answer that did not
 * take them ("server"), nobody signed in or the session over ("signedOut"), or the device's own
 * storage ("device"); null when nothing held any back.
 */
export type FlushFailure = 'offline' | 'server' | 'signedOut' | 'device' | null;

/** What one flush did. */
export interface FlushReport {
  /** Quizzes the backend took. */
  accepted: number;
  /** Quizzes it refused for good. */
  refused: number;
  failure: FlushFailure;
}

/** Two flushes one after the other, as one: the counts add up and the later one tells how it ended. */
export function mergeReports(before: FlushReport, after: FlushReport): FlushReport {
  return { accepted: before.accepted + after.accepted, refused: before.refused + after.refused, failure: after.failure };
}

/** The start time of a quiz whose start is not known: its end less the seconds its clock ran. */
export function startFromSpent(ended: Date, timeSpentPerSubject: unknown): string {
  const seconds = Object.values(isRecord(timeSpentPerSubject) ? timeSpentPerSubject : {});
  const spent = seconds.reduce<number>((sum, value) => sum + (typeof value === 'number' && Number.isFinite(value) && value > 0 ? value : 0), 0);
  return new Date(ended.getTime() - spent * 1000).toISOString();
}

/** A year or paper asked for, as a number; null when none is asked. */
export function askedNumber(value: unknown): number | null {
  if (value === null || value === undefined || value === '') return null;
  const number = Number(value);
  return Number.isFinite(number) ? number : null;
}

/** The pack questions a subject may draw from: its year and, with a year, its paper. */
export function matchingQuestions(questions: readonly unknown[], subject: Pick<QuizSubject, 'year' | 'paperModel'>): JsonRecord[] {
  const year = askedNumber(subject.year);
  const paper = year === null ? null : askedNumber(subject.paperModel);
  return questions.filter(isRecord).filter((question) => {
    // A question without an id could not be marked or sent.
    if (typeof question.id !== 'number' && (typeof question.id !== 'string' || question.id === '')) return false;
    if (year !== null && Number(question.year) !== year) return false;
    return paper === null || Number(question.paperModel) === paper;
  });
}

/** How many questions a subject takes: the number asked, 10 when none reads, at least 1. */
export function questionCount(numberOfQuestions: unknown): number {
  const number = Math.floor(Number(numberOfQuestions));
  if (!Number.isFinite(number) || number === 0) return 10;
  return Math.max(1, number);
}

export { shuffled } from '../shell/shuffle';

/** "local-" and a version-4 UUID in lower-case hexadecimal. */
export function localQuizId(random: () => number): string {
  const hex = (count: number) => Array.from({ length: count }, () => Math.floor(random() * 16).toString(16)).join('');
  const variant = (8 + Math.floor(random() * 4)).toString(16);
  return `local-${hex(8)}-${hex(4)}-4${hex(3)}-${variant}${hex(3)}-${hex(12)}`;
}

const fold = (text: string) => text.trim().toLowerCase();
const optionText = (option: unknown) => (isRecord(option) && typeof option.text === 'string' ? option.text : typeof option === 'string' ? option : '');

/** The letter the chosen text stands for: a matching option's, else a one-character answer itself. */
export function chosenLetter(chosen: string | null | undefined, options: unknown): string | null {
  if (typeof chosen !== 'string') return null;
  const list = Array.isArray(options) ? (options as unknown[]) : [];
  const wanted = fold(chosen);
  const at = list.findIndex((option) => fold(optionText(option)) === wanted);
  if (at >= 0) return String.fromCharCode(97 + at);
  return chosen.length === 1 ? chosen.toLowerCase() : null;
}

const imageRef = (value: unknown): ImageRef | null =>
  typeof value === 'string' && value !== '' ? value : isRecord(value) && typeof value.url === 'string' ? { url: value.url } : null;

/** A pack's options in the quiz's option shape, each marked against the answer letter. */
function quizOptions(options: unknown, answer: string): QuizOption[] {
  const list = Array.isArray(options) ? (options as unknown[]) : [];
  return list.map((option, at) => ({
    text: optionText(option),
    image: isRecord(option) ? imageRef(option.image) : null,
    isCorrect: String.fromCharCode(97 + at) === answer,
  }));
}

/** Marks the recorded quiz; gives the result the student sees and the entry that goes to the outbox. */
export function markOfflineQuiz(record: OfflineQuizRecord, submission: QuizSubmission, completedAt: string): { result: QuizResult; entry: OutboxEntry } {
  const answers = isRecord(submission.answers) ? submission.answers : {};
  const seconds: Record<string, unknown> = isRecord(submission.timeSpentPerSubject) ? submission.timeSpentPerSubject : {};
  const questionIds = Object.keys(record.keys).sort((a, b) => Number(a) - Number(b) || a.localeCompare(b));
  const tally = new Map<string, { right: number; marked: number }>();
  const detailedResults: QuizDetailedResult[] = [];
  const ownAnswers: Record<string, string> = {};
  let right = 0;
  for (const questionId of questionIds) {
    const key = record.keys[questionId] as AnswerKey;
    const given = answers[questionId];
    const chosen = typeof given === 'string' ? given : null;
    if (chosen !== null) ownAnswers[questionId] = chosen;
    const isCorrect = chosenLetter(chosen, key.options) === key.answer;
    const subject = idText(key.subjectId);
    const counts = tally.get(subject) ?? { right: 0, marked: 0 };
    counts.marked += 1;
    if (isCorrect) {
      counts.right += 1;
      right += 1;
    }
    tally.set(subject, counts);
    detailedResults.push({
      questionId: Number(questionId),
      userAnswer: chosen,
      correctAnswer: key.answer,
      isCorrect,
      explanation: nonEmptyText(key.explanation) ?? NO_EXPLANATION,
      options: quizOptions(key.options, key.answer),
      explanationImage: imageRef(key.explanationImage),
    });
  }
  const subjectResults: QuizSubjectResult[] = record.subjects.flatMap((subject) => {
    const counts = tally.get(idText(subject.subjectId));
    if (!counts) return [];
    const spent = Number(seconds[idText(subject.subjectId)]);
    return [
      {
        subjectId: subject.subjectId,
        subjectName: record.names[idText(subject.subjectId)] ?? 'Subject',
        score: counts.right,
        outOf: counts.marked,
        timeSpentSeconds: Number.isFinite(spent) ? spent : 0,
      },
    ];
  });
  const marked = questionIds.length;
  const result: QuizResult = {
    quizId: record.id,
    mode: record.mode,
    totalScore: right,
    totalQuestions: marked,
    totalPercentage: marked === 0 ? 0 : Math.round((100 * right) / marked),
    totalTimeSpentSeconds: subjectResults.reduce((sum, subject) => sum + subject.timeSpentSeconds, 0),
    completedAt,
    subjectResults,
    detailedResults,
    offline: true,
  };
  const entry: OutboxEntry = {
    clientQuizId: record.id.replace(/^local-/, ''),
    account: record.account,
    mode: record.mode,
    subjects: record.subjects.map((subject) => ({
      ...subject,
      numberOfQuestions: tally.get(idText(subject.subjectId))?.marked ?? subject.numberOfQuestions,
    })),
    questions: questionIds.map(Number),
    answers: ownAnswers,
    startedAt: record.startedAt,
    endedAt: completedAt,
    durationInMinutes: record.durationInMinutes,
    timeSpentPerSubject: { ...(seconds as Record<string, number>) },
    names: { ...record.names },
  };
  return { result, entry };
}

/** The names asked for, keyed by subject id as text. */
export function nameOf(names: Readonly<Record<string, string>> | undefined, subjectId: Id): string | undefined {
  return names ? nonEmptyText(names[idText(subjectId)]) : undefined;
}
