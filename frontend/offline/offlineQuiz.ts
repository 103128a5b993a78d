// Quizzes built from the downloaded packs when the backend cannot be reached, marked on the
// device, and the outbox that takes their results to the backend later.
import { apiClient, errorStatus, isOfflineError } from '../shell/session/apiClient';
import { type SignedIn, signedIn } from '../shell/session/authService';
import { type Id, idText } from '../shell/ids';
import { isRecord, nonEmptyText, parseJson } from '../shell/json';
import { pageVisibility, type VisibilitySource } from '../shell/pageVisibility';
import { type KeyValueStore, storage, updateItem } from '../shell/storage/storage';
import { displaySubjectName } from '../shell/subjects';
import type { QuizGroup, QuizMode, QuizQuestion, QuizResult, QuizSession, QuizSubject, QuizSubmission, RawQuizQuestion } from '../quiz/types';
import {
  type AnswerKey,
  askedNumber,
  deferred,
  type FlushReport,
  isDue,
  localQuizId,
  markOfflineQuiz,
  mergeReports,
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
  type RefusedEntry,
  sentForm,
  shuffled,
  startFromSpent,
  type SyncOutcome,
  syncOutcome,
} from './offlineQuizRules';
import { packStore } from './packStore';
import { type ReconnectSource, windowReconnect } from '../shell/reconnect';

export const OUTBOX_KEY = 'offline.outbox';
export const REFUSED_KEY = 'offline.outbox.refused';
export const SESSION_KEY_PREFIX = 'offline.session.';
export const SYNC_BATCH_SIZE = 25;
export const RECORD_NOT_SAVED_MESSAGE = 'This device could not keep the offline quiz. Free some space, then try again.';
export const NOT_MARKABLE_MESSAGE = 'This quiz has questions your downloads do not hold, so it cannot be marked on this device.';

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

/** A quiz started with the backend whose submission found no network. */
export interface OnDeviceRequest {
  /** The backend's quiz id. */
  quizId: string;
  mode: QuizMode;
  durationInMinutes?: number;
  subjects: readonly { subjectId: string; name: string; questions: readonly QuizQuestion[] }[];
  submission: QuizSubmission;
}

export type { SignedIn } from '../shell/session/authService';
export type { FlushFailure, FlushReport } from './offlineQuizRules';

/** A quiz of the outbox that the backend has taken, with its marking, or refused for good, with why. */
export type HandedIn = { clientQuizId: string; result: QuizResult | null } | { clientQuizId: string; refused: string };

export function outboxFrom(text: string | null): OutboxEntry[] {
  const stored = parseJson(text);
  return Array.isArray(stored) ? stored.filter(isRecord).map((entry) => entry as unknown as OutboxEntry) : [];
}

const refusedFrom = (text: string | null) => outboxFrom(text) as RefusedEntry[];

/** What the downloads screen shows of the finished quizzes kept on the device. */
export interface OutboxSummary {
  /** The signed-in account's quizzes waiting to be sent. */
  pending: number;
  /** Quizzes finished with no account known; they are never sent to anyone. */
  unknownAccount: number;
  /** The signed-in account's quizzes the backend refused, each with its reason. */
  refused: RefusedEntry[];
}

interface Dependencies {
  packs: Pick<typeof packStore, 'getIndex' | 'loadPack'>;
  api: Pick<typeof apiClient, 'post'>;
  store: KeyValueStore;
  session: () => Promise<SignedIn | null>;
  visibility: VisibilitySource;
  reconnect: ReconnectSource;
  /** Whether the device says it has a network. */
  online: () => boolean;
  random: () => number;
  now: () => Date;
}

export function createOfflineQuiz(overrides: Partial<Dependencies> = {}) {
  const { packs, api, store, session, visibility, reconnect, online, random, now }: Dependencies = {
    packs: packStore,
    api: apiClient,
    store: storage,
    session: signedIn,
    visibility: pageVisibility,
    reconnect: windowReconnect,
    online: () => typeof navigator === 'undefined' || navigator.onLine,
    random: Math.random,
    now: () => new Date(),
    ...overrides,
  };
  let flushing: Promise<FlushReport> | null = null;
  /**
   * The flush to run once the one under way ends: a sign came during it (the network back, the
   * page shown), or a press asked to send every entry, whatever its wait.
   */
  let followUp: { force: boolean; promise: Promise<FlushReport>; resolve: (report: FlushReport) => void } | null = null;
  const handedIn = new Set<(settled: HandedIn) => void>();
  let listening = false;
  let retryTimer: ReturnType<typeof setTimeout> | undefined;
  const account = async () => (await session().catch(() => null))?.account ?? null;

  async function startOfflineQuiz({ mode, subjects, durationInMinutes, names }: OfflineQuizRequest): Promise<QuizSession> {
    const index = await packs.getIndex();
    const missing = subjects.filter((subject) => !Object.hasOwn(index, idText(subject.subjectId)));
    if (missing.length > 0) {
      throw new OfflineUnavailable(notDownloadedMessage(missing.map((subject) => displaySubjectName(nameOf(names, subject.subjectId) ?? 'this subject'))));
    }
    const groups: QuizGroup[] = [];
    const recorded: RecordSubject[] = [];
    const keys: Record<string, AnswerKey> = {};
    const packNames: Record<string, string> = {};
    for (const subject of subjects) {
      const pack = await packs.loadPack(subject.subjectId);
      if (!pack) throw new OfflineUnavailable(PACK_UNREADABLE_MESSAGE);
      const subjectId = Number(subject.subjectId);
      const name = displaySubjectName(nonEmptyText(pack.name) ?? nameOf(names, subject.subjectId) ?? 'Subject');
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
      account: await account(),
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

  /** Adds the entry to the outbox; one already there for the same quiz is replaced. */
  async function queue(entry: OutboxEntry): Promise<void> {
    await updateItem(
      OUTBOX_KEY,
      (text) => {
        const others = outboxFrom(text).filter((kept) => kept.clientQuizId !== entry.clientQuizId || kept.account !== entry.account);
        return JSON.stringify([...others, entry]);
      },
      store,
    );
  }

  async function submitOfflineQuiz(quizId: string, submission: QuizSubmission): Promise<QuizResult> {
    const key = SESSION_KEY_PREFIX + quizId;
    const stored = parseJson(await store.getItem(key));
    if (!isRecord(stored) || !isRecord(stored.keys) || !Array.isArray(stored.subjects)) throw new Error(RECORD_MISSING_MESSAGE);
    const record = stored as unknown as OfflineQuizRecord;
    if (typeof stored.account !== 'string') record.account = await account();
    const { result, entry } = markOfflineQuiz(record, submission, now().toISOString());
    // The record goes only once its result is safely in the outbox, so a failed write can be retried.
    await queue(entry);
    try {
      await store.removeItem(key);
    } catch {
      // A record left behind is never read again.
    }
    void flushOutbox();
    return result;
  }

  /**
   * Marks on the device a quiz the backend started but could not receive, from the downloaded
   * packs' answers, and queues it like an offline quiz. The outbox entry names the backend's own
   * quiz and question ids: /quiz/sync marks that quiz again, or counts it once if the submission
   * did reach the backend.
   */
  async function markOnDevice(request: OnDeviceRequest): Promise<QuizResult> {
    const index = await packs.getIndex();
    const missing = request.subjects.filter((subject) => !Object.hasOwn(index, idText(subject.subjectId)));
    if (missing.length > 0) throw new OfflineUnavailable(notDownloadedMessage(missing.map((subject) => displaySubjectName(subject.name))));
    const keys: Record<string, AnswerKey> = {};
    const recorded: RecordSubject[] = [];
    const names: Record<string, string> = {};
    for (const subject of request.subjects) {
      const pack = await packs.loadPack(subject.subjectId);
      if (!pack) throw new OfflineUnavailable(PACK_UNREADABLE_MESSAGE);
      const subjectId = Number(subject.subjectId);
      const bank = new Map(matchingQuestions(Array.isArray(pack.questions) ? (pack.questions as unknown[]) : [], {}).map((question) => [idText(question.id as Id), question]));
      for (const question of subject.questions) {
        const id = question.id ?? question._id;
        const found = id === undefined ? undefined : bank.get(idText(id));
        if (id === undefined || !found) throw new OfflineUnavailable(NOT_MARKABLE_MESSAGE);
        keys[idText(id)] = { subjectId, answer: typeof found.answer === 'string' ? found.answer : '', explanation: found.explanation, explanationImage: found.explanationImage, options: found.options };
      }
      names[idText(subjectId)] = displaySubjectName(nonEmptyText(subject.name) ?? nonEmptyText(pack.name) ?? 'Subject');
      recorded.push({ subjectId, year: null, numberOfQuestions: subject.questions.length });
    }
    const ended = now();
    const record: OfflineQuizRecord = {
      id: request.quizId,
      mode: request.mode,
      subjects: recorded,
      names,
      keys,
      // The request carries no start time; the seconds the clock ran stand in for it.
      startedAt: startFromSpent(ended, request.submission.timeSpentPerSubject),
      durationInMinutes: request.mode === 'exam' ? (request.durationInMinutes ?? null) : null,
      account: await account(),
    };
    const { result, entry } = markOfflineQuiz(record, request.submission, ended.toISOString());
    await queue({ ...entry, quizId: request.quizId });
    void flushOutbox();
    return result;
  }

  /**
   * Keeps in the outbox, unmarked, the answers of a quiz the backend started but could not
   * receive (no network, and no packs to mark it here). /quiz/sync marks that quiz with them when
   * it is sent, or counts it once if the submission did reach the backend; `onHandedIn` tells
   * when. Rejects when there is no account to keep it for or the device cannot store it.
   */
  async function keepForLater(request: OnDeviceRequest): Promise<void> {
    const who = await account();
    if (who === null) throw new Error('[offlineQuiz] No account to keep the answers for.');
    const ended = now();
    const given = isRecord(request.submission.answers) ? request.submission.answers : {};
    const questions: number[] = [];
    const subjects: RecordSubject[] = [];
    const names: Record<string, string> = {};
    for (const subject of request.subjects) {
      const ids = subject.questions.map((question) => Number(question.id ?? question._id)).filter((id) => Number.isFinite(id));
      questions.push(...ids);
      subjects.push({ subjectId: Number(subject.subjectId), year: null, numberOfQuestions: ids.length });
      names[idText(subject.subjectId)] = displaySubjectName(nonEmptyText(subject.name) ?? 'Subject');
    }
    const own = new Set(questions.map(String));
    const seconds = isRecord(request.submission.timeSpentPerSubject) ? request.submission.timeSpentPerSubject : {};
    await queue({
      clientQuizId: request.quizId,
      quizId: request.quizId,
      account: who,
      mode: request.mode,
      subjects,
      questions,
      answers: Object.fromEntries(Object.entries(given).filter((pair): pair is [string, string] => own.has(pair[0]) && typeof pair[1] === 'string')),
      startedAt: startFromSpent(ended, seconds),
      endedAt: ended.toISOString(),
      durationInMinutes: request.mode === 'exam' ? (request.durationInMinutes ?? null) : null,
      timeSpentPerSubject: { ...seconds },
      names,
    });
    void flushOutbox();
  }

  /** Listens for the quizzes each flush hands in or sees refused; returns the way to stop. */
  function onHandedIn(listener: (settled: HandedIn) => void): () => void {
    handedIn.add(listener);
    return () => {
      handedIn.delete(listener);
    };
  }

  function tell(batch: readonly OutboxEntry[], outcome: SyncOutcome): void {
    if (handedIn.size === 0) return;
    for (const { clientQuizId } of batch) {
      const reason = outcome.refused.get(clientQuizId);
      const settled: HandedIn | null = outcome.accepted.has(clientQuizId)
        ? { clientQuizId, result: (outcome.results.get(clientQuizId) as QuizResult | undefined) ?? null }
        : reason !== undefined
          ? { clientQuizId, refused: reason }
          : null;
      if (settled === null) continue;
      for (const listener of [...handedIn]) {
        try {
          listener(settled);
        } catch (error) {
          console.warn('[offlineQuiz] A listener failed:', error);
        }
      }
    }
  }

  /** The finished quizzes kept on the device, as the downloads screen shows them. */
  async function outboxSummary(): Promise<OutboxSummary> {
    const who = await account();
    const [outbox, refused] = await Promise.all([
      store.getItem(OUTBOX_KEY).then(outboxFrom, () => []),
      store.getItem(REFUSED_KEY).then(refusedFrom, () => []),
    ]);
    return {
      pending: who === null ? 0 : outbox.filter((entry) => entry.account === who).length,
      unknownAccount: outbox.filter((entry) => typeof entry.account !== 'string').length,
      refused: who === null ? [] : refused.filter((entry) => entry.account === who),
    };
  }

  /** Outbox entries of the signed-in account; another account's wait for it to sign in. */
  async function pendingCount(): Promise<number> {
    return (await outboxSummary()).pending;
  }

  /** Forgets a refused quiz the student has seen. */
  async function dismissRefused(clientQuizId: string): Promise<void> {
    const who = await account();
    await updateItem(REFUSED_KEY, (text) => JSON.stringify(refusedFrom(text).filter((entry) => entry.clientQuizId !== clientQuizId || entry.account !== who)), store);
  }

  /** The batch to send next: an entry tried before goes alone, so it can hold no other back. */
  function nextBatch(due: readonly OutboxEntry[]): OutboxEntry[] {
    const [first] = due;
    if (!first) return [];
    if ((first.attempts ?? 0) > 0) return [first];
    return due.filter((entry) => (entry.attempts ?? 0) === 0).slice(0, SYNC_BATCH_SIZE);
  }

  /** Applies one batch's outcome: refusals kept aside first, so no crash between the writes loses one. */
  async function settle(who: string, outcome: SyncOutcome, batch: readonly OutboxEntry[]): Promise<OutboxEntry[]> {
    const mine = (entry: OutboxEntry, ids: { has(id: string): boolean }) => entry.account === who && ids.has(entry.clientQuizId);
    if (outcome.refused.size > 0) {
      const refusedAt = now().toISOString();
      const refused = batch
        .filter((entry) => outcome.refused.has(entry.clientQuizId))
        .map((entry): RefusedEntry => ({ ...entry, reason: outcome.refused.get(entry.clientQuizId) ?? '', refusedAt }));
      await updateItem(REFUSED_KEY, (text) => JSON.stringify([...refusedFrom(text).filter((entry) => !mine(entry, outcome.refused)), ...refused]), store);
    }
    const nowMs = now().getTime();
    const text = await updateItem(
      OUTBOX_KEY,
      (current) =>
        JSON.stringify(
          outboxFrom(current)
            .filter((entry) => !mine(entry, outcome.accepted) && !mine(entry, outcome.refused))
            .map((entry) => (mine(entry, outcome.retry) ? deferred(entry, nowMs) : entry)),
        ),
      store,
    );
    return outboxFrom(text);
  }

  /** One flush; `force` sends the entries still waiting out their time too. */
  async function flush(force: boolean): Promise<FlushReport> {
    const report: FlushReport = { accepted: 0, refused: 0, failure: null };
    try {
      const first = await session();
      if (first === null) return { ...report, failure: 'signedOut' };
      const who = first.account;
      const tried = new Set<string>();
      let outbox = outboxFrom(await store.getItem(OUTBOX_KEY));
      for (;;) {
        const nowMs = now().getTime();
        const batch = nextBatch(outbox.filter((entry) => entry.account === who && !tried.has(entry.clientQuizId) && (force || isDue(entry, nowMs))));
        if (batch.length === 0) break;
        // The account and the token come from one read: a sign-in landing in between can never
        // send this account's results with another's token. Another account signed in: stop.
        const current = await session();
        if (current?.account !== who) break;
        for (const entry of batch) tried.add(entry.clientQuizId);
        let reply: unknown;
        try {
          ({ data: reply } = await api.post('/quiz/sync', { sessions: batch.map(sentForm) }, { token: current.token }));
        } catch (error) {
          const status = errorStatus(error);
          report.failure = status === 401 ? 'signedOut' : status === null ? 'offline' : 'server';
          // The session is over, or the device has no network: nothing to charge to these quizzes.
          if (status === 401 || (status === null && !online())) throw error;
          console.warn('[offlineQuiz] A batch was not taken; it waits its turn again:', error);
          outbox = await settle(who, { accepted: new Set(), refused: new Map(), retry: new Set(batch.map((entry) => entry.clientQuizId)), results: new Map() }, batch);
          // With no answer at all, the rest would fare no better now.
          if (status === null) break;
          continue;
        }
        const outcome = syncOutcome(batch, reply);
        report.accepted += outcome.accepted.size;
        report.refused += outcome.refused.size;
        if (outcome.retry.size > 0) report.failure = 'server';
        outbox = await settle(who, outcome, batch);
        tell(batch, outcome);
      }
      scheduleRetry(outbox.filter((entry) => entry.account === who));
    } catch (error) {
      report.failure ??= 'device';
      console.warn('[offlineQuiz] Outbox not sent:', error);
    }
    return report;
  }

  /** Once syncing runs, wakes a flush when the earliest waiting entry is due again. */
  function scheduleRetry(entries: readonly OutboxEntry[]): void {
    clearTimeout(retryTimer);
    retryTimer = undefined;
    if (!listening) return;
    const nowMs = now().getTime();
    const times = entries.map((entry) => entry.nextTryAt).filter((at): at is number => typeof at === 'number' && at > nowMs);
    if (times.length === 0) return;
    retryTimer = setTimeout(() => {
      retryTimer = undefined;
      resend();
    }, Math.min(...times) - nowMs);
  }

  function begin(force: boolean): Promise<FlushReport> {
    const running = flush(force);
    flushing = running;
    void running.then(() => {
      flushing = null;
      const next = followUp;
      followUp = null;
      if (next) void begin(next.force).then(next.resolve);
    });
    return running;
  }

  /** The flush to run after the one under way; a forced one wins over a plain one. */
  function after(force: boolean): Promise<FlushReport> {
    if (followUp) {
      followUp.force ||= force;
      return followUp.promise;
    }
    let resolve: (report: FlushReport) => void = () => undefined;
    const promise = new Promise<FlushReport>((settle) => {
      resolve = settle;
    });
    followUp = { force, promise, resolve };
    return promise;
  }

  /** Sends the signed-in account's finished quizzes in batches; a call during a flush shares it. */
  function flushOutbox(): Promise<number> {
    return (flushing ?? begin(false)).then((report) => report.accepted);
  }

  /**
   * Sends every finished quiz of the signed-in account now, those still waiting out their time
   * after a send the backend did not take too ("Save now", "Try again"). During a flush it sends
   * after it, and the report covers both.
   */
  function sendNow(): Promise<FlushReport> {
    if (!flushing) return begin(true);
    return Promise.all([flushing, after(true)]).then(([before, later]) => mergeReports(before, later));
  }

  /** A flush for a sign that sending may work now; one already running (begun offline, say) is followed by another. */
  function resend(): void {
    if (flushing) void after(false);
    else void begin(false);
  }

  /**
   * Sends the outbox now, whenever the page comes back to the foreground or the window takes
   * focus, when the network comes back, and when a waiting entry's time comes. A later call (a
   * new sign-in) sends again at once, so that account's waiting quizzes go without delay.
   */
  function startOfflineSync(): void {
    const first = !listening;
    listening = true;
    void flushOutbox();
    if (!first) return;
    visibility.subscribe((active) => {
      if (active) resend();
    });
    reconnect.subscribe(resend);
  }

  return { startOfflineQuiz, submitOfflineQuiz, markOnDevice, keepForLater, onHandedIn, pendingCount, outboxSummary, dismissRefused, flushOutbox, sendNow, startOfflineSync };
}

export const offlineQuiz = createOfflineQuiz();
export const { startOfflineQuiz, submitOfflineQuiz, markOnDevice, keepForLater, onHandedIn, pendingCount, outboxSummary, dismissRefused, flushOutbox, sendNow, startOfflineSync } = offlineQuiz;
