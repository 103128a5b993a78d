// Quizzes built from the downloaded packs when the backend cannot be reached, marked on the
// device, and the outbox that takes their results to the backend later.
import { apiClient, isOfflineError } from '../shell/apiClient';
import { authService, hasToken } from '../shell/authService';
import { type Id, idText } from '../shell/ids';
import { isRecord, nonEmptyText, parseJson } from '../shell/json';
import { pageVisibility, type VisibilitySource } from '../shell/pageVisibility';
import { type KeyValueStore, storage, updateItem } from '../shell/storage';
import type { QuizGroup, QuizMode, QuizResult, QuizSession, QuizSubject, QuizSubmission, RawQuizQuestion } from '../quiz/types';
import {
  type AnswerKey,
  askedNumber,
  localQuizId,
  markOfflineQuiz,
  matchingQuestions,
  nameOf,
  noQuestionsMessage,
  notDownloadedMessage,
  type OfflineQuizRecord,
  type OutboxEntry,
  PACK_UNREADABLE_MESSAGE,
  questionCount,
  RECORD_MISSING_MESSAGE,
  type RecordSubject,
  shuffled,
} from './offlineQuizRules';
import { packStore } from './packStore';

export const OUTBOX_KEY = 'offline.outbox';
export const SESSION_KEY_PREFIX = 'offline.session.';
export const SYNC_BATCH_SIZE = 25;
export const RECORD_NOT_SAVED_MESSAGE = 'This device could not keep the offline quiz. Free some space, then try again.';

/** Why an offline quiz cannot be built; the message is for the student. */
export class OfflineUnavailable extends Error {
  override name = 'OfflineUnavailable';
}

export function isLocalQuiz(quizId: unknown): boolean {
  return (typeof quizId === 'string' || typeof quizId === 'number') && String(quizId).startsWith('local-');
}

/** A failure that carries no HTTP status: no network, or a time-out. */
export const isNetworkError = isOfflineError;

export interface OfflineQuizRequest {
  mode: QuizMode;
  subjects: readonly QuizSubject[];
  durationInMinutes: number | null;
  /** Subject id (as text) to its name. */
  names?: Readonly<Record<string, string>>;
}

/** The signed-in account as text (its id, else its e-mail address); null when nobody is signed in. */
export async function signedInAccount(): Promise<string | null> {
  const session = await authService.getSession();
  if (!hasToken(session)) return null;
  const id = session.id ?? session._id;
  if (typeof id === 'string' || typeof id === 'number') return idText(id);
  return nonEmptyText(session.email)?.trim().toLowerCase() ?? null;
}

export function outboxFrom(text: string | null): OutboxEntry[] {
  const stored = parseJson(text);
  return Array.isArray(stored) ? stored.filter(isRecord).map((entry) => entry as unknown as OutboxEntry) : [];
}

/** An entry as the backend receives it: the account it belongs to stays on the device. */
function sentForm(entry: OutboxEntry): Omit<OutboxEntry, 'account'> {
  return Object.fromEntries(Object.entries(entry).filter(([field]) => field !== 'account')) as Omit<OutboxEntry, 'account'>;
}

interface Dependencies {
  packs: Pick<typeof packStore, 'getIndex' | 'loadPack'>;
  api: Pick<typeof apiClient, 'post'>;
  store: KeyValueStore;
  account: () => Promise<string | null>;
  visibility: VisibilitySource;
  random: () => number;
  now: () => Date;
}

export function createOfflineQuiz(overrides: Partial<Dependencies> = {}) {
  const { packs, api, store, account, visibility, random, now }: Dependencies = {
    packs: packStore,
    api: apiClient,
    store: storage,
    account: signedInAccount,
    visibility: pageVisibility,
    random: Math.random,
    now: () => new Date(),
    ...overrides,
  };
  let flushing: Promise<number> | null = null;
  let listening = false;

  async function startOfflineQuiz({ mode, subjects, durationInMinutes, names }: OfflineQuizRequest): Promise<QuizSession> {
    const index = await packs.getIndex();
    const missing = subjects.filter((subject) => !Object.hasOwn(index, idText(subject.subjectId)));
    if (missing.length > 0) {
      throw new OfflineUnavailable(notDownloadedMessage(missing.map((subject) => nameOf(names, subject.subjectId) ?? 'this subject')));
    }
    const groups: QuizGroup[] = [];
    const recorded: RecordSubject[] = [];
    const keys: Record<string, AnswerKey> = {};
    const packNames: Record<string, string> = {};
    for (const subject of subjects) {
      const pack = await packs.loadPack(subject.subjectId);
      if (!pack) throw new OfflineUnavailable(PACK_UNREADABLE_MESSAGE);
      const subjectId = Number(subject.subjectId);
      const name = nonEmptyText(pack.name) ?? nameOf(names, subject.subjectId) ?? 'Subject';
      const year = askedNumber(subject.year);
      const pool = matchingQuestions(Array.isArray(pack.questions) ? (pack.questions as unknown[]) : [], subject);
      if (pool.length === 0) throw new OfflineUnavailable(noQuestionsMessage(name, year));
      const taken = shuffled(pool, random).slice(0, questionCount(subject.numberOfQuestions));
      const questions = taken.map((question): RawQuizQuestion => {
        const answer = typeof question.answer === 'string' ? question.answer : '';
        keys[idText(question.id as Id)] = {
          subjectId,
          answer,
          explanation: question.explanation,
          explanationImage: question.explanationImage,
          options: question.options,
        };
        const image = nonEmptyText(question.image);
        const shown: RawQuizQuestion = {
          id: question.id as Id,
          question: question.question,
          options: question.options,
          images: image ? [{ url: image, position: nonEmptyText(question.imagePosition) ?? 'above' }] : [],
          explanationImage: question.explanationImage,
          topic: question.topic,
        };
        // A mock exam carries no answers until it is marked.
        return mode === 'exam' ? shown : { ...shown, correctOption: answer, explanation: question.explanation };
      });
      packNames[idText(subjectId)] = name;
      recorded.push({ subjectId, year, numberOfQuestions: taken.length });
      groups.push({ subjectId, name, year, numberOfQuestions: taken.length, questions });
    }
    const record: OfflineQuizRecord = {
      id: localQuizId(random),
      mode,
      subjects: recorded,
      names: packNames,
      keys,
      startedAt: now().toISOString(),
      durationInMinutes: mode === 'exam' ? durationInMinutes : null,
      account: await account().catch(() => null),
    };
    try {
      await store.setItem(SESSION_KEY_PREFIX + record.id, JSON.stringify(record));
    } catch (error) {
      throw new OfflineUnavailable(RECORD_NOT_SAVED_MESSAGE, { cause: error });
    }
    return {
      id: record.id,
      mode,
      durationInMinutes: record.durationInMinutes,
      totalQuestions: recorded.reduce((sum, subject) => sum + subject.numberOfQuestions, 0),
      groupedQuestions: groups,
      startedAt: record.startedAt,
      offline: true,
    };
  }

  async function submitOfflineQuiz(quizId: string, submission: QuizSubmission): Promise<QuizResult> {
    const key = SESSION_KEY_PREFIX + quizId;
    const stored = parseJson(await store.getItem(key));
    if (!isRecord(stored) || !isRecord(stored.keys) || !Array.isArray(stored.subjects)) throw new Error(RECORD_MISSING_MESSAGE);
    const record = stored as unknown as OfflineQuizRecord;
    if (typeof stored.account !== 'string') record.account = await account().catch(() => null);
    const { result, entry } = markOfflineQuiz(record, submission, now().toISOString());
    // The record goes only once its result is safely in the outbox, so a failed write can be retried.
    await updateItem(OUTBOX_KEY, (text) => JSON.stringify([...outboxFrom(text), entry]), store);
    try {
      await store.removeItem(key);
    } catch {
      // A record left behind is never read again.
    }
    void flushOutbox();
    return result;
  }

  /** Outbox entries of the signed-in account; another account's wait for it to sign in. */
  async function pendingCount(): Promise<number> {
    try {
      const who = await account();
      if (who === null) return 0;
      return outboxFrom(await store.getItem(OUTBOX_KEY)).filter((entry) => entry.account === who).length;
    } catch {
      return 0;
    }
  }

  async function flush(): Promise<number> {
    let accepted = 0;
    try {
      const who = await account();
      if (who === null) return 0;
      let outbox = outboxFrom(await store.getItem(OUTBOX_KEY));
      for (;;) {
        const batch = outbox.filter((entry) => entry.account === who).slice(0, SYNC_BATCH_SIZE);
        if (batch.length === 0) break;
        // Someone else signing in meanwhile must not receive this account's results.
        if ((await account()) !== who) break;
        const { data } = await api.post('/quiz/sync', { sessions: batch.map(sentForm) });
        const reply = isRecord(data) ? data : {};
        const results = Array.isArray(reply.results) ? (reply.results as unknown[]).filter(isRecord) : [];
        const rejected = Array.isArray(reply.rejected) ? (reply.rejected as unknown[]).filter(isRecord) : [];
        accepted += results.length;
        const named = new Set(
          [...results, ...rejected.filter((entry) => entry.permanent === true)].map((entry) => entry.clientQuizId).filter((id) => typeof id === 'string'),
        );
        const done = (entry: OutboxEntry) => entry.account === who && named.has(entry.clientQuizId);
        // Read again before writing: quizzes marked during the request stay.
        outbox = outboxFrom(await updateItem(OUTBOX_KEY, (text) => JSON.stringify(outboxFrom(text).filter((entry) => !done(entry))), store));
        if (!batch.some(done)) break;
      }
    } catch (error) {
      console.warn('[offlineQuiz] Outbox not sent:', error);
    }
    return accepted;
  }

  /** Sends the signed-in account's finished quizzes in batches; a call during a flush shares it. */
  function flushOutbox(): Promise<number> {
    if (flushing) return flushing;
    const running = flush();
    flushing = running;
    void running.finally(() => {
      if (flushing === running) flushing = null;
    });
    return running;
  }

  /**
   * Sends the outbox now and whenever the page comes back to the foreground. A later call (a new
   * sign-in) sends again at once, so that account's waiting quizzes go without delay.
   */
  function startOfflineSync(): void {
    void flushOutbox();
    if (listening) return;
    listening = true;
    visibility.subscribe((active) => {
      if (active) void flushOutbox();
    });
  }

  return { startOfflineQuiz, submitOfflineQuiz, pendingCount, flushOutbox, startOfflineSync };
}

export const offlineQuiz = createOfflineQuiz();
export const { startOfflineQuiz, submitOfflineQuiz, pendingCount, flushOutbox, startOfflineSync } = offlineQuiz;
