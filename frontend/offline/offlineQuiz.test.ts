import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { apiClient } from '../shell/session/apiClient';
import { credentialStore } from '../shell/session/credentialStore';
import type { JsonRecord } from '../shell/json';
import { storage } from '../shell/storage/storage';
import { advance, flushIo, useFakeClock } from '../shell/testing/clock';
import { failStorage, resetLocalState } from '../shell/testing/localState';
import { scriptedFetch, type ScriptedFetch, type ScriptedReply, type SeenRequest } from '../shell/testing/scriptedFetch';
import { manualVisibility } from '../shell/testing/visibility';
import type { QuizQuestion, QuizSubject } from '../quiz/types';
import { createOfflineQuiz, isLocalQuiz, OfflineUnavailable, type OnDeviceRequest, OUTBOX_KEY, outboxFrom, REFUSED_KEY } from './offlineQuiz';
import { markOfflineQuiz, matchingQuestions, type OfflineQuizRecord, type OutboxEntry, retryDelay, sentForm } from './offlineQuizRules';
import type { PackIndex } from './packRules';
import { waitUntil } from '../shell/testing/wait';

let backend: ScriptedFetch;
let signedIn: string | null;
/** The session as one read gives it: the signed-in account with its own token. */
const session = () => Promise.resolve(signedIn === null ? null : { account: signedIn, token: `token-${signedIn}` });

beforeEach(async () => {
  await resetLocalState();
  backend = scriptedFetch();
  vi.stubGlobal('fetch', backend.fetch);
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  signedIn = '7';
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

/** Questions of one subject: `perPaper` for each of 2021 and 2022, papers 1 and 2, answer "b". */
function bankOf(subjectId: number, perPaper: number): JsonRecord[] {
  const questions: JsonRecord[] = [];
  for (const year of [2021, 2022]) {
    for (const paperModel of [1, 2]) {
      for (let n = 0; n < perPaper; n += 1) {
        const id = subjectId * 1000 + questions.length;
        questions.push({
          id,
          question: `Q${String(id)}`,
          options: [{ text: 'Alpha' }, { text: ' Beta ' }, { text: 'Gamma' }, { text: 'Delta' }],
          answer: 'b',
          explanation: `Because ${String(id)}`,
          image: n === 0 ? '/media/p.svg' : null,
          imagePosition: null,
          explanationImage: null,
          topic: 'Algebra',
          year,
          paperModel,
        });
      }
    }
  }
  return questions;
}

const PACKS: Record<string, JsonRecord> = {
  '2': { name: 'Mathematics', questions: bankOf(2, 10) },
  '3': { name: 'Physics', questions: bankOf(3, 10) },
};

function quizService(extra: Parameters<typeof createOfflineQuiz>[0] = {}) {
  const index = Object.fromEntries(Object.keys(PACKS).map((id) => [id, {}])) as unknown as PackIndex;
  return createOfflineQuiz({
    packs: { getIndex: () => Promise.resolve(index), loadPack: (id) => Promise.resolve(PACKS[String(id)] ?? null) },
    session,
    reconnect: { subscribe: () => () => undefined },
    ...extra,
  });
}

const subject = (subjectId: string, rest: Partial<QuizSubject> = {}): QuizSubject => ({ subjectId, numberOfQuestions: 10, ...rest });

describe('the kinds of quiz ids and failures', () => {
  it.each<[unknown, boolean]>([
    ['local-1f0c', true],
    ['abc', false],
    [null, false],
    [12, false],
  ])('isLocalQuiz(%s) is %s', (id, expected) => {
    expect(isLocalQuiz(id)).toBe(expected);
  });
});

describe('choosing the questions of a subject', () => {
  const bank = bankOf(2, 10);
  it.each<[string, Partial<QuizSubject>, number, (q: JsonRecord) => boolean]>([
    ['any year', {}, 40, () => true],
    ['a year', { year: 2021 }, 20, (q) => q.year === 2021],
    ['a year and a paper', { year: 2022, paperModel: 2 }, 10, (q) => q.year === 2022 && q.paperModel === 2],
    ['a paper without a year is ignored', { paperModel: 1 }, 40, () => true],
  ])('%s', (_name, asked, count, holds) => {
    const chosen = matchingQuestions([...bank, { question: 'no id', year: 2021, paperModel: 1 }], asked);
    expect(chosen).toHaveLength(count);
    expect(chosen.every(holds)).toBe(true);
  });

  it('takes what there is when more is asked: 40 of 25 gives 25, and the group says so', async () => {
    const onlyPaper: Record<string, JsonRecord> = { '4': { name: 'Biology', questions: bankOf(4, 25).filter((q) => q.year === 2021 && q.paperModel === 1) } };
    const service = createOfflineQuiz({
      packs: { getIndex: () => Promise.resolve({ '4': {} } as unknown as PackIndex), loadPack: (id) => Promise.resolve(onlyPaper[String(id)] ?? null) },
      session,
    });
    const quiz = await service.startOfflineQuiz({ mode: 'practice', subjects: [subject('4', { numberOfQuestions: 40 })], durationInMinutes: 0 });
    expect(quiz.totalQuestions).toBe(25);
    expect(quiz.groupedQuestions[0]).toMatchObject({ subjectId: 4, name: 'Biology', numberOfQuestions: 25 });
    expect(new Set(quiz.groupedQuestions[0]?.questions.map((q) => q.id)).size).toBe(25);
  });

  it('names the subject by the display rule, in the quiz and in its result', async () => {
    const english: Record<string, JsonRecord> = { '1': { name: 'Use of English', questions: bankOf(1, 2) } };
    const service = createOfflineQuiz({
      packs: { getIndex: () => Promise.resolve({ '1': {} } as unknown as PackIndex), loadPack: (id) => Promise.resolve(english[String(id)] ?? null) },
      session,
      online: () => false,
    });
    const quiz = await service.startOfflineQuiz({ mode: 'practice', subjects: [subject('1', { numberOfQuestions: 2 })], durationInMinutes: 0 });
    expect(quiz.groupedQuestions[0]?.name).toBe('English');
    backend.on('POST', '/quiz/sync', { networkError: 'offline' });
    const result = await service.submitOfflineQuiz(quiz.id, { answers: {}, timeSpentPerSubject: {} });
    expect(result.subjectResults?.[0]?.subjectName).toBe('English');
    await service.flushOutbox();
  });

  it.each<[string, QuizSubject[], Record<string, string> | undefined, string]>([
    ['a year without questions', [subject('2', { year: 2019 })], undefined, 'There are no Mathematics questions for 2019 in your download.'],
    [
      'one subject not downloaded',
      [subject('2'), subject('9')],
      { '9': 'Chemistry' },
      "You're offline, and Chemistry isn't downloaded. Download subjects in Offline downloads to practise without data.",
    ],
    [
      'two not downloaded, one without a name',
      [subject('8'), subject('9')],
      { '9': 'Chemistry' },
      "You're offline, and this subject, Chemistry aren't downloaded. Download subjects in Offline downloads to practise without data.",
    ],
  ])('refuses %s with a message for the student, storing nothing', async (_name, subjects, names, message) => {
    const start = quizService().startOfflineQuiz({ mode: 'exam', subjects, durationInMinutes: 30, names });
    await expect(start).rejects.toThrow(new OfflineUnavailable(message));
    await expect(start).rejects.toBeInstanceOf(OfflineUnavailable);
    expect(await storage.getAllKeys()).toEqual([]);
  });

  it('refuses a pack that cannot be opened', async () => {
    const service = createOfflineQuiz({
      packs: { getIndex: () => Promise.resolve({ '2': {} } as unknown as PackIndex), loadPack: () => Promise.resolve(null) },
    });
    await expect(service.startOfflineQuiz({ mode: 'practice', subjects: [subject('2')], durationInMinutes: 0 })).rejects.toThrow(
      'A downloaded subject could not be opened. Download it again in Offline downloads.',
    );
  });

  it('keeps the answers out of a mock exam and in a practice quiz', async () => {
    const service = quizService();
    const exam = await service.startOfflineQuiz({ mode: 'exam', subjects: [subject('2'), subject('3', { year: 2022 })], durationInMinutes: 45 });
    expect(exam).toMatchObject({ mode: 'exam', durationInMinutes: 45, totalQuestions: 20, offline: true });
    expect(exam.id).toMatch(/^local-[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    const examQuestions = exam.groupedQuestions.flatMap((group) => group.questions);
    expect(examQuestions.some((q) => 'correctOption' in q || 'explanation' in q)).toBe(false);
    expect(exam.groupedQuestions[1]).toMatchObject({ subjectId: 3, year: 2022 });
    const whole = await service.startOfflineQuiz({ mode: 'exam', subjects: [subject('2', { numberOfQuestions: 40 })], durationInMinutes: 45 });
    const pictured = whole.groupedQuestions[0]?.questions.filter((q) => Array.isArray(q.images) && q.images.length > 0);
    expect(pictured?.map((q) => q.images)).toEqual(Array.from({ length: 4 }, () => [{ url: '/media/p.svg', position: 'above' }]));

    const practice = await service.startOfflineQuiz({ mode: 'practice', subjects: [subject('2')], durationInMinutes: 30 });
    expect(practice.durationInMinutes).toBeNull();
    expect(practice.groupedQuestions[0]?.questions.every((q) => q.correctOption === 'b' && typeof q.explanation === 'string')).toBe(true);
  });
});

describe('marking on the device', () => {
  const keyOf = (subjectId: number) => ({
    subjectId,
    answer: 'b',
    explanation: '',
    explanationImage: null,
    options: [{ text: 'Alpha' }, { text: ' Beta ' }, { text: 'Gamma' }, { text: 'Delta' }],
  });
  const record = (count: number): OfflineQuizRecord => ({
    id: 'local-abc',
    mode: 'exam',
    subjects: [
      { subjectId: 2, year: null, numberOfQuestions: count },
      { subjectId: 5, year: 2021, numberOfQuestions: 10 },
    ],
    names: { '2': 'Mathematics' },
    keys: Object.fromEntries(Array.from({ length: count }, (_, n) => [String(100 + n), keyOf(2)])),
    startedAt: '2026-01-05T09:00:00.000Z',
    durationInMinutes: 30,
    account: '7',
  });

  it.each<[string, string | undefined, boolean]>([
    ['the option text', 'Beta', true],
    ['another letter case and spaces', '  bETA ', true],
    ['a one-letter answer', 'B', true],
    ['another option', 'Gamma', false],
    ['nothing chosen', undefined, false],
    ['a text that matches nothing', 'Beta!', false],
  ])('%s', (_name, chosen, right) => {
    const answers: Record<string, string> = chosen === undefined ? {} : { '100': chosen };
    const { result } = markOfflineQuiz(record(1), { answers, timeSpentPerSubject: {} }, 'now');
    expect(result.detailedResults?.[0]).toMatchObject({ questionId: 100, userAnswer: chosen ?? null, correctAnswer: 'b', isCorrect: right });
  });

  it('counts unanswered questions wrong: 40 with 30 answered and 24 right gives 24 of 40, 60 %', () => {
    const answers: Record<string, string> = {};
    for (let n = 0; n < 30; n += 1) answers[String(100 + n)] = n < 24 ? 'Beta' : 'Alpha';
    answers['999'] = 'Beta'; // not a question of this quiz
    const { result, entry } = markOfflineQuiz(record(40), { answers, timeSpentPerSubject: { '2': 300, '5': 'x' as unknown as number } }, '2026-01-05T09:30:00.000Z');
    expect(result).toMatchObject({ quizId: 'local-abc', totalScore: 24, totalQuestions: 40, totalPercentage: 60, totalTimeSpentSeconds: 300, offline: true });
    expect(result.subjectResults).toEqual([{ subjectId: 2, subjectName: 'Mathematics', score: 24, outOf: 40, timeSpentSeconds: 300 }]);
    expect(result.detailedResults?.[0]?.explanation).toBe('No explanation provided.');
    expect(entry).toMatchObject({ clientQuizId: 'abc', account: '7', endedAt: '2026-01-05T09:30:00.000Z', durationInMinutes: 30 });
    expect(entry.questions).toHaveLength(40);
    expect(Object.keys(entry.answers)).toHaveLength(30);
    // The subject without marked questions keeps its own number.
    expect(entry.subjects.map((s) => s.numberOfQuestions)).toEqual([40, 10]);
  });

  it('marks a started quiz once: the result goes to the outbox with the account and the record goes', async () => {
    backend.on('POST', '/quiz/sync', { networkError: 'offline' });
    const service = quizService();
    const quiz = await service.startOfflineQuiz({ mode: 'exam', subjects: [subject('2', { numberOfQuestions: 3 })], durationInMinutes: 10 });
    const [first] = quiz.groupedQuestions[0]?.questions ?? [];
    const result = await service.submitOfflineQuiz(quiz.id, { answers: { [String(first?.id)]: 'Beta' }, timeSpentPerSubject: { '2': 42 } });
    expect(result).toMatchObject({ totalScore: 1, totalQuestions: 3, totalPercentage: 33, offline: true });
    const outbox = outboxFrom(await storage.getItem(OUTBOX_KEY));
    expect(outbox).toHaveLength(1);
    expect(outbox[0]).toMatchObject({ clientQuizId: quiz.id.slice('local-'.length), account: '7', timeSpentPerSubject: { '2': 42 } });
    expect(await storage.getItem(`offline.session.${quiz.id}`)).toBeNull();
    await expect(service.submitOfflineQuiz(quiz.id, { answers: {}, timeSpentPerSubject: {} })).rejects.toThrow('This offline quiz could not be found to mark.');
  });

  it('keeps the quiz to mark again when the outbox cannot be written', async () => {
    const service = quizService();
    const quiz = await service.startOfflineQuiz({ mode: 'practice', subjects: [subject('2')], durationInMinutes: 0 });
    failStorage('setItem');
    await expect(service.submitOfflineQuiz(quiz.id, { answers: {}, timeSpentPerSubject: {} })).rejects.toThrow();
    vi.restoreAllMocks();
    expect(await storage.getItem(`offline.session.${quiz.id}`)).not.toBeNull();
  });
});

describe('sending the outbox', () => {
  const entry = (n: number, account = '7'): OutboxEntry => ({
    clientQuizId: `q${String(n)}`,
    account,
    mode: 'practice',
    subjects: [{ subjectId: 2, year: null, numberOfQuestions: 1 }],
    questions: [n],
    answers: {},
    startedAt: 'a',
    endedAt: 'b',
    durationInMinutes: null,
    timeSpentPerSubject: {},
  });
  const fill = (entries: OutboxEntry[]) => storage.setItem(OUTBOX_KEY, JSON.stringify(entries));
  const stored = async () => outboxFrom(await storage.getItem(OUTBOX_KEY)).map((e) => e.clientQuizId);
  const sent = (request: SeenRequest) => (request.body as { sessions: { clientQuizId: string }[] }).sessions.map((s) => s.clientQuizId);
  const acceptAll = (request: SeenRequest) => ({ json: { results: sent(request).map((clientQuizId) => ({ clientQuizId })), rejected: [] } });
  /** The first batch is answered once the function returned is called; later ones at once. */
  const holdFirstBatch = (): (() => void) => {
    let release: () => void = () => undefined;
    const held = new Promise<void>((resolve) => {
      release = resolve;
    });
    backend.on(
      'POST',
      '/quiz/sync',
      async (request) => {
        await held;
        return acceptAll(request);
      },
      acceptAll,
    );
    return () => {
      release();
    };
  };

  it('sends 60 quizzes as 25, 25 and 10, oldest first, without the account field', async () => {
    await fill(Array.from({ length: 60 }, (_, n) => entry(n)));
    backend.on('POST', '/quiz/sync', acceptAll);
    expect(await quizService().flushOutbox()).toBe(60);
    const batches = backend.to('POST', '/quiz/sync');
    expect(batches.map((request) => sent(request).length)).toEqual([25, 25, 10]);
    expect(batches.flatMap(sent)).toEqual(Array.from({ length: 60 }, (_, n) => `q${String(n)}`));
    expect(JSON.stringify(batches[0]?.body)).not.toContain('account');
    expect(await stored()).toEqual([]);
  });

  it('moves on past a rejection for now, keeps a refusal aside with its reason, and sends the held entry once its wait is over', async () => {
    useFakeClock();
    await fill(Array.from({ length: 30 }, (_, n) => entry(n)));
    backend.on('POST', '/quiz/sync', (request) => {
      const ids = sent(request);
      return {
        json: {
          results: ids.filter((id) => id !== 'q0' && id !== 'q1').map((clientQuizId) => ({ clientQuizId })),
          rejected: [
            { clientQuizId: 'q0', permanent: false, message: 'busy' },
            { clientQuizId: 'q1', permanent: true, message: 'questions lists a question that is not in its subjects' },
          ].filter((item) => ids.includes(item.clientQuizId)),
        },
      };
    });
    const service = quizService();
    expect(await service.flushOutbox()).toBe(28);
    expect(backend.to('POST', '/quiz/sync').map((request) => sent(request).length)).toEqual([25, 5]);
    expect(outboxFrom(await storage.getItem(OUTBOX_KEY))).toEqual([{ ...entry(0), attempts: 1, nextTryAt: Date.now() + 30_000 }]);
    const refused = outboxFrom(await storage.getItem(REFUSED_KEY));
    expect(refused).toEqual([{ ...entry(1), reason: 'questions lists a question that is not in its subjects', refusedAt: new Date().toISOString() }]);
    expect(await service.outboxSummary()).toMatchObject({ pending: 1, refused: [{ clientQuizId: 'q1', reason: 'questions lists a question that is not in its subjects' }] });

    // Not due yet: nothing goes.
    await advance(29_000);
    expect(await service.flushOutbox()).toBe(0);
    expect(backend.to('POST', '/quiz/sync')).toHaveLength(2);
    await advance(1_000);
    backend.on('POST', '/quiz/sync', acceptAll);
    expect(await service.flushOutbox()).toBe(1);
    expect(backend.to('POST', '/quiz/sync').slice(2).map(sent)).toEqual([['q0']]);
    expect(await stored()).toEqual([]);

    // The refusal stays until the student dismisses it.
    await service.dismissRefused('q1');
    expect((await service.outboxSummary()).refused).toEqual([]);
  });

  it.each<[number, number]>([
    [1, 30_000],
    [2, 60_000],
    [3, 120_000],
    [6, 960_000],
    [7, 1_800_000],
    [40, 1_800_000],
  ])('waits after %i sends not taken %i ms', (attempts, wait) => {
    expect(retryDelay(attempts)).toBe(wait);
  });

  it('lets server trouble hold back no other entry: the batches behind go, and entries tried before go one at a time', async () => {
    useFakeClock();
    await fill(Array.from({ length: 30 }, (_, n) => entry(n)));
    // q3 makes the server fail whatever it is sent with.
    backend.on('POST', '/quiz/sync', (request) => (sent(request).includes('q3') ? { status: 500, json: { message: 'internal error' } } : acceptAll(request)));
    const service = quizService();
    expect(await service.flushOutbox()).toBe(5);
    expect(await stored()).toEqual(Array.from({ length: 25 }, (_, n) => `q${String(n)}`));
    expect(outboxFrom(await storage.getItem(OUTBOX_KEY)).every((kept) => kept.attempts === 1)).toBe(true);

    await advance(30_000);
    expect(await service.flushOutbox()).toBe(24);
    expect(backend.to('POST', '/quiz/sync').slice(2).every((request) => sent(request).length === 1)).toBe(true);
    expect(outboxFrom(await storage.getItem(OUTBOX_KEY))).toEqual([{ ...entry(3), attempts: 2, nextTryAt: Date.now() + 60_000 }]);
  });

  it.each<[string, ScriptedReply, boolean, number | undefined]>([
    ['the device offline: nothing is charged to the quizzes', { networkError: 'Failed to fetch' }, false, undefined],
    ['the session over (401): nothing is charged', { status: 401, json: { message: 'Session expired' } }, true, undefined],
    ['no answer while the device has a network: the batch waits its turn', { networkError: 'Failed to fetch' }, true, 1],
  ])('%s', async (_name, reply, online, attempts) => {
    await fill([entry(1), entry(2)]);
    backend.on('POST', '/quiz/sync', reply);
    expect(await quizService({ online: () => online }).flushOutbox()).toBe(0);
    expect(backend.to('POST', '/quiz/sync')).toHaveLength(1);
    expect(outboxFrom(await storage.getItem(OUTBOX_KEY)).map((kept) => kept.attempts)).toEqual([attempts, attempts]);
  });

  it('keeps a quiz finished with no account known, sends it to nobody, and counts it for the screen', async () => {
    await fill([entry(1, null as unknown as string), entry(2)]);
    backend.on('POST', '/quiz/sync', acceptAll);
    const service = quizService();
    expect(await service.flushOutbox()).toBe(1);
    expect(backend.to('POST', '/quiz/sync').flatMap(sent)).toEqual(['q2']);
    expect(await stored()).toEqual(['q1']);
    expect(await service.outboxSummary()).toEqual({ pending: 0, unknownAccount: 1, refused: [] });
    signedIn = '8';
    expect(await service.flushOutbox()).toBe(0);
    expect(await stored()).toEqual(['q1']);
  });

  it('lets a second call join the running flush, and sends a quiz marked while a batch is on its way', async () => {
    await fill([entry(1), entry(2)]);
    const release = holdFirstBatch();
    const service = quizService();
    const first = service.flushOutbox();
    const second = service.flushOutbox();
    await waitUntil(() => {
      expect(backend.to('POST', '/quiz/sync')).toHaveLength(1);
    });
    const quiz = await service.startOfflineQuiz({ mode: 'practice', subjects: [subject('2', { numberOfQuestions: 1 })], durationInMinutes: 0 });
    await service.submitOfflineQuiz(quiz.id, { answers: {}, timeSpentPerSubject: {} });
    expect(await stored()).toHaveLength(3);
    release();
    expect(await first).toBe(3);
    expect(await second).toBe(3);
    expect(backend.to('POST', '/quiz/sync').map(sent)).toEqual([['q1', 'q2'], [quiz.id.slice('local-'.length)]]);
    expect(await stored()).toEqual([]);
  });

  it("sends only the signed-in account's quizzes and keeps the others for their account", async () => {
    await fill([entry(1, '7'), entry(2, '8'), entry(3, '7')]);
    backend.on('POST', '/quiz/sync', acceptAll);
    const service = quizService();
    expect(await service.pendingCount()).toBe(2);
    expect(await service.flushOutbox()).toBe(2);
    expect(backend.to('POST', '/quiz/sync').flatMap(sent)).toEqual(['q1', 'q3']);
    expect(await stored()).toEqual(['q2']);

    signedIn = null;
    expect(await service.flushOutbox()).toBe(0);
    expect(await service.pendingCount()).toBe(0);
    expect(backend.to('POST', '/quiz/sync')).toHaveLength(1);

    signedIn = '8';
    expect(await service.flushOutbox()).toBe(1);
    expect(await stored()).toEqual([]);
  });

  it('stops between batches when another account signs in', async () => {
    await fill(Array.from({ length: 30 }, (_, n) => entry(n)));
    backend.on('POST', '/quiz/sync', (request) => {
      signedIn = '8';
      return acceptAll(request);
    });
    expect(await quizService().flushOutbox()).toBe(25);
    expect(backend.to('POST', '/quiz/sync')).toHaveLength(1);
    expect(await stored()).toHaveLength(5);
  });

  describe('a press of "Save now"', () => {
    const waiting = (n: number): OutboxEntry => ({ ...entry(n), attempts: 2, nextTryAt: Date.now() + 60_000 });

    it('sends every entry at once, those waiting out their time after a failed send too', async () => {
      useFakeClock();
      await fill([waiting(1), waiting(2), entry(3)]);
      backend.on('POST', '/quiz/sync', acceptAll);
      const service = quizService();
      // A flush of its own sends only what is due.
      expect(await service.flushOutbox()).toBe(1);
      expect(await stored()).toEqual(['q1', 'q2']);
      expect(await service.sendNow()).toEqual({ accepted: 2, refused: 0, failure: null });
      expect(backend.to('POST', '/quiz/sync').slice(1).map(sent)).toEqual([['q1'], ['q2']]);
      expect(await stored()).toEqual([]);
    });

    it.each<[string, ScriptedReply, boolean, { accepted: number; refused: number; failure: string | null }, string[]]>([
      ['no answer from the backend', { networkError: 'Failed to fetch' }, true, { accepted: 0, refused: 0, failure: 'offline' }, ['q1', 'q2']],
      ['the device offline', { networkError: 'Failed to fetch' }, false, { accepted: 0, refused: 0, failure: 'offline' }, ['q1', 'q2']],
      ['server trouble', { status: 503, json: { message: 'down' } }, true, { accepted: 0, refused: 0, failure: 'server' }, ['q1', 'q2']],
      ['the session over', { status: 401, json: { message: 'Session expired' } }, true, { accepted: 0, refused: 0, failure: 'signedOut' }, ['q1', 'q2']],
      [
        'one taken, one refused for good',
        { json: { results: [{ clientQuizId: 'q2' }], rejected: [{ clientQuizId: 'q1', permanent: true, message: 'gone' }] } },
        true,
        { accepted: 1, refused: 1, failure: null },
        [],
      ],
    ])('reports %s', async (_name, reply, online, report, left) => {
      await fill([waiting(1), entry(2)]);
      backend.on('POST', '/quiz/sync', reply);
      expect(await quizService({ online: () => online }).sendNow()).toEqual(report);
      expect(await stored()).toEqual(left);
    });

    it('during a flush, sends after it what that flush passed over, and counts both', async () => {
      useFakeClock();
      await fill([entry(1), waiting(2)]);
      const release = holdFirstBatch();
      const service = quizService();
      const plain = service.flushOutbox();
      await waitUntil(() => {
        expect(backend.to('POST', '/quiz/sync')).toHaveLength(1);
      });
      const pressed = service.sendNow();
      release();
      expect(await plain).toBe(1);
      expect(await pressed).toEqual({ accepted: 2, refused: 0, failure: null });
      expect(backend.to('POST', '/quiz/sync').map(sent)).toEqual([['q1'], ['q2']]);
    });
  });

  it('syncs at once, on each new start, and each time the page comes back', async () => {
    await fill([entry(1)]);
    backend.on('POST', '/quiz/sync', acceptAll);
    const visibility = manualVisibility(true);
    const service = quizService({ visibility });
    service.startOfflineSync();
    await waitUntil(async () => {
      expect(await stored()).toEqual([]);
    });
    service.startOfflineSync();
    expect(visibility.listenerCount()).toBe(1);
    await fill([entry(2)]);
    visibility.set(false);
    visibility.set(true);
    await waitUntil(async () => {
      expect(await stored()).toEqual([]);
    });
    expect(backend.to('POST', '/quiz/sync').flatMap(sent)).toEqual(['q1', 'q2']);
  });
});

describe('the token a flush sends', () => {
  const entry = (n: number, account: string): OutboxEntry => ({
    clientQuizId: `q${String(n)}`,
    account,
    mode: 'practice',
    subjects: [{ subjectId: 2, year: null, numberOfQuestions: 1 }],
    questions: [n],
    answers: {},
    startedAt: 'a',
    endedAt: 'b',
    durationInMinutes: null,
    timeSpentPerSubject: {},
  });

  it("is the one read with the account: another student's sign-in landing meanwhile never carries this student's results", async () => {
    await storage.setItem(OUTBOX_KEY, JSON.stringify([entry(1, '7'), entry(2, '8')]));
    // Ada's session was read; Bola's sign-in has since put Bola's token in the store.
    await credentialStore.set('userToken', 'token-8');
    backend.on('POST', '/quiz/sync', (request) => ({
      json: { results: (request.body as { sessions: { clientQuizId: string }[] }).sessions.map(({ clientQuizId }) => ({ clientQuizId })), rejected: [] },
    }));
    const service = quizService({ session: () => Promise.resolve({ account: '7', token: 'token-7' }) });
    expect(await service.flushOutbox()).toBe(1);
    const [request] = backend.to('POST', '/quiz/sync');
    expect(request?.headers.Authorization).toBe('Bearer token-7');
    expect(JSON.stringify(request?.body)).not.toContain('q2');
  });

  it("does not sign out the student now signed in when the old session's token is refused", async () => {
    const logout = vi.fn();
    apiClient.setLogoutCallback(logout);
    await credentialStore.set('userToken', 'token-8');
    backend.on('POST', '/quiz/sync', { status: 401, json: { message: 'Session expired' } });
    await expect(apiClient.post('/quiz/sync', { sessions: [] }, { token: 'token-7' })).rejects.toMatchObject({ status: 401 });
    expect(logout).not.toHaveBeenCalled();
    await expect(apiClient.post('/quiz/sync', { sessions: [] }, { token: 'token-8' })).rejects.toMatchObject({ status: 401 });
    expect(logout).toHaveBeenCalledTimes(1);
    apiClient.setLogoutCallback(null);
  });
});

describe('when the outbox goes', () => {
  const entry = (n: number): OutboxEntry => ({
    clientQuizId: `q${String(n)}`,
    account: '7',
    mode: 'practice',
    subjects: [{ subjectId: 2, year: null, numberOfQuestions: 1 }],
    questions: [n],
    answers: {},
    startedAt: 'a',
    endedAt: 'b',
    durationInMinutes: null,
    timeSpentPerSubject: {},
  });
  const stored = async () => outboxFrom(await storage.getItem(OUTBOX_KEY)).map((e) => e.clientQuizId);
  const acceptAll = (request: SeenRequest) => ({
    json: { results: (request.body as { sessions: { clientQuizId: string }[] }).sessions.map(({ clientQuizId }) => ({ clientQuizId })), rejected: [] },
  });

  it('goes when the network comes back or the window takes focus, without the page being hidden first', async () => {
    backend.on('POST', '/quiz/sync', acceptAll);
    // The window's own events, as the application listens for them.
    const service = createOfflineQuiz({ session, visibility: manualVisibility(true) });
    service.startOfflineSync();
    await waitUntil(() => {
      expect(backend.to('POST', '/quiz/sync')).toHaveLength(0);
    });
    for (const [n, event] of [[1, 'online'], [2, 'focus']] as const) {
      await storage.setItem(OUTBOX_KEY, JSON.stringify([entry(n)]));
      window.dispatchEvent(new Event(event));
      await waitUntil(async () => {
        expect(await stored()).toEqual([]);
      });
    }
    expect(backend.to('POST', '/quiz/sync').map((request) => (request.body as { sessions: { clientQuizId: string }[] }).sessions[0]?.clientQuizId)).toEqual(['q1', 'q2']);
  });

  it('sends again after a flush that was still failing when the network came back', async () => {
    await storage.setItem(OUTBOX_KEY, JSON.stringify([entry(1)]));
    let fail: () => void = () => undefined;
    const failing = new Promise<ScriptedReply>((resolve) => (fail = () => { resolve({ networkError: 'Failed to fetch' }); }));
    backend.on('POST', '/quiz/sync', () => failing, acceptAll);
    const back = new Set<() => void>();
    const service = quizService({ online: () => false, reconnect: { subscribe: (listener) => (back.add(listener), () => back.delete(listener)) } });
    service.startOfflineSync();
    await waitUntil(() => {
      expect(backend.to('POST', '/quiz/sync')).toHaveLength(1);
    });
    for (const listener of back) listener();
    fail();
    await waitUntil(async () => {
      expect(await stored()).toEqual([]);
    });
    expect(backend.to('POST', '/quiz/sync')).toHaveLength(2);
  });

  it('tries a held entry again by itself once its wait is over', async () => {
    useFakeClock();
    await storage.setItem(OUTBOX_KEY, JSON.stringify([entry(1)]));
    backend.on('POST', '/quiz/sync', { status: 503, json: { message: 'down' } }, acceptAll);
    quizService().startOfflineSync();
    await flushIo();
    expect(backend.to('POST', '/quiz/sync')).toHaveLength(1);
    await advance(29_000);
    expect(backend.to('POST', '/quiz/sync')).toHaveLength(1);
    await advance(1_500);
    expect(backend.to('POST', '/quiz/sync')).toHaveLength(2);
    expect(await stored()).toEqual([]);
  });
});

describe('marking on the device a quiz the backend started', () => {
  /** The engine's form of pack questions: normalised, an exam's without their answers. */
  const asked = (subjectId: number, count: number): QuizQuestion[] =>
    (PACKS[String(subjectId)]?.questions as JsonRecord[]).slice(0, count).map((question) => ({
      id: question.id as number,
      question: String(question.question),
      options: (question.options as { text: string }[]).map((option) => ({ text: option.text, image: null, isCorrect: false })),
      explanation: 'No explanation provided.',
      questionImage: null,
      explanationImage: null,
      imagePosition: 'above',
      topic: null,
    }));
  const request = (extra: Partial<OnDeviceRequest> = {}): OnDeviceRequest => ({
    quizId: '5f1c0d9e2b',
    mode: 'exam',
    durationInMinutes: 20,
    subjects: [
      { subjectId: '2', name: 'Mathematics', questions: asked(2, 3) },
      { subjectId: '3', name: 'Physics', questions: asked(3, 2) },
    ],
    submission: { answers: { '2000': 'Beta', '2001': 'Gamma', '3000': 'beta' }, timeSpentPerSubject: { '2': 300, '3': 120 } },
    ...extra,
  });

  it("marks from the packs' answers and queues the result in the form /quiz/sync takes, once however often it is asked", async () => {
    useFakeClock(Date.UTC(2026, 0, 5, 10, 0, 0));
    backend.on('POST', '/quiz/sync', { networkError: 'offline' });
    const service = quizService({ online: () => false });
    const result = await service.markOnDevice(request());
    expect(result).toMatchObject({ quizId: '5f1c0d9e2b', mode: 'exam', totalScore: 2, totalQuestions: 5, totalPercentage: 40, totalTimeSpentSeconds: 420, offline: true });
    expect(result.subjectResults).toEqual([
      { subjectId: 2, subjectName: 'Mathematics', score: 1, outOf: 3, timeSpentSeconds: 300 },
      { subjectId: 3, subjectName: 'Physics', score: 1, outOf: 2, timeSpentSeconds: 120 },
    ]);
    await service.markOnDevice(request());
    const outbox = outboxFrom(await storage.getItem(OUTBOX_KEY));
    expect(outbox).toHaveLength(1);
    expect(sentForm(outbox[0] as OutboxEntry)).toEqual({
      clientQuizId: '5f1c0d9e2b',
      quizId: '5f1c0d9e2b',
      mode: 'exam',
      subjects: [
        { subjectId: 2, year: null, numberOfQuestions: 3 },
        { subjectId: 3, year: null, numberOfQuestions: 2 },
      ],
      questions: [2000, 2001, 2002, 3000, 3001],
      answers: { '2000': 'Beta', '2001': 'Gamma', '3000': 'beta' },
      startedAt: '2026-01-05T09:53:00.000Z',
      endedAt: '2026-01-05T10:00:00.000Z',
      durationInMinutes: 20,
      timeSpentPerSubject: { '2': 300, '3': 120 },
    });
    expect(outbox[0]?.account).toBe('7');
    await service.flushOutbox();
  });

  it('keeps the answers unmarked for the backend to mark, hands them in once, and says so to whoever listens', async () => {
    useFakeClock(Date.UTC(2026, 0, 5, 10, 0, 0));
    backend.on('POST', '/quiz/sync', { networkError: 'offline' });
    const service = quizService({ online: () => false });
    const told: unknown[] = [];
    const stop = service.onHandedIn((settled) => told.push(settled));
    await service.keepForLater(request());
    await service.keepForLater(request());
    const outbox = outboxFrom(await storage.getItem(OUTBOX_KEY));
    expect(outbox).toHaveLength(1);
    expect(outbox[0]).toMatchObject({ account: '7', names: { '2': 'Mathematics', '3': 'Physics' } });
    expect(sentForm(outbox[0] as OutboxEntry)).toEqual({
      clientQuizId: '5f1c0d9e2b',
      quizId: '5f1c0d9e2b',
      mode: 'exam',
      subjects: [
        { subjectId: 2, year: null, numberOfQuestions: 3 },
        { subjectId: 3, year: null, numberOfQuestions: 2 },
      ],
      questions: [2000, 2001, 2002, 3000, 3001],
      answers: { '2000': 'Beta', '2001': 'Gamma', '3000': 'beta' },
      startedAt: '2026-01-05T09:53:00.000Z',
      endedAt: '2026-01-05T10:00:00.000Z',
      durationInMinutes: 20,
      timeSpentPerSubject: { '2': 300, '3': 120 },
    });
    await waitUntil(() => {
      expect(backend.to('POST', '/quiz/sync').length).toBeGreaterThan(0);
    });
    expect(told).toEqual([]);

    const marked = { quizId: '5f1c0d9e2b', totalScore: 2, subjectResults: [] };
    backend.on('POST', '/quiz/sync', { json: { results: [{ clientQuizId: '5f1c0d9e2b', quizId: '5f1c0d9e2b', result: marked }], rejected: [] } });
    expect(await service.sendNow()).toMatchObject({ accepted: 1 });
    expect(told).toEqual([{ clientQuizId: '5f1c0d9e2b', result: marked }]);
    expect(await storage.getItem(OUTBOX_KEY)).toBe('[]');
    stop();
    await service.keepForLater(request({ quizId: 'other' }));
    backend.on('POST', '/quiz/sync', { json: { results: [], rejected: [{ clientQuizId: 'other', permanent: true, message: 'No such quiz' }] } });
    await service.sendNow();
    expect(told).toHaveLength(1);
  });

  it('tells a refusal for good with its reason', async () => {
    backend.on('POST', '/quiz/sync', { json: { results: [], rejected: [{ clientQuizId: '5f1c0d9e2b', permanent: true, message: 'No such quiz' }] } });
    const service = quizService();
    const told: unknown[] = [];
    service.onHandedIn((settled) => told.push(settled));
    await service.keepForLater(request());
    await waitUntil(() => {
      expect(told).toEqual([{ clientQuizId: '5f1c0d9e2b', refused: 'No such quiz' }]);
    });
  });

  it.each<[string, OnDeviceRequest['subjects'], string]>([
    [
      'a subject not downloaded',
      [{ subjectId: '9', name: 'Use of English', questions: [] }],
      "You're offline, and English isn't downloaded. Download subjects in Offline downloads to practise without data.",
    ],
    [
      'a question its pack does not hold',
      [{ subjectId: '2', name: 'Mathematics', questions: [{ ...asked(2, 1)[0], id: 999 } as QuizQuestion] }],
      'This quiz has questions your downloads do not hold, so it cannot be marked on this device.',
    ],
  ])('refuses %s, queueing nothing', async (_name, subjects, message) => {
    await expect(quizService().markOnDevice(request({ subjects }))).rejects.toThrow(new OfflineUnavailable(message));
    expect(await storage.getItem(OUTBOX_KEY)).toBeNull();
  });
});
