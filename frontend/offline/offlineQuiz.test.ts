import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { JsonRecord } from '../shell/json';
import { storage } from '../shell/storage';
import { failStorage, resetLocalState } from '../shell/testing/localState';
import { scriptedFetch, type ScriptedFetch, type SeenRequest } from '../shell/testing/scriptedFetch';
import { manualVisibility } from '../shell/testing/visibility';
import type { QuizSubject } from '../quiz/types';
import { createOfflineQuiz, isLocalQuiz, OfflineUnavailable, OUTBOX_KEY, outboxFrom } from './offlineQuiz';
import { markOfflineQuiz, matchingQuestions, type OfflineQuizRecord, type OutboxEntry } from './offlineQuizRules';
import type { PackIndex } from './packRules';

let backend: ScriptedFetch;
let signedIn: string | null;

beforeEach(async () => {
  await resetLocalState();
  backend = scriptedFetch();
  vi.stubGlobal('fetch', backend.fetch);
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  signedIn = '7';
});
afterEach(() => {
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
    account: () => Promise.resolve(signedIn),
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
      account: () => Promise.resolve(signedIn),
    });
    const quiz = await service.startOfflineQuiz({ mode: 'practice', subjects: [subject('4', { numberOfQuestions: 40 })], durationInMinutes: 0 });
    expect(quiz.totalQuestions).toBe(25);
    expect(quiz.groupedQuestions[0]).toMatchObject({ subjectId: 4, name: 'Biology', numberOfQuestions: 25 });
    expect(new Set(quiz.groupedQuestions[0]?.questions.map((q) => q.id)).size).toBe(25);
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

  it('keeps a rejection that is not permanent at the head, and stops when a reply names nothing sent', async () => {
    await fill(Array.from({ length: 30 }, (_, n) => entry(n)));
    backend.on('POST', '/quiz/sync', (request) => {
      const [head, ...rest] = sent(request);
      if (head !== 'q0') throw new Error('the kept entry should lead');
      return {
        json: {
          results: rest.filter((id) => id !== 'q1').map((clientQuizId) => ({ clientQuizId })),
          rejected: [
            { clientQuizId: 'q0', permanent: false },
            { clientQuizId: 'q1', permanent: true },
          ],
        },
      };
    });
    expect(await quizService().flushOutbox()).toBe(28);
    expect(backend.to('POST', '/quiz/sync').map((request) => sent(request).length)).toEqual([25, 6, 1]);
    expect(await stored()).toEqual(['q0']);
  });

  it('ends quietly when a batch fails, keeping what was not sent', async () => {
    await fill(Array.from({ length: 60 }, (_, n) => entry(n)));
    backend.on('POST', '/quiz/sync', acceptAll, { status: 503, json: { message: 'down' } });
    expect(await quizService().flushOutbox()).toBe(25);
    expect(await stored()).toHaveLength(35);
    expect((await stored())[0]).toBe('q25');
  });

  it('lets a second call join the running flush, and sends a quiz marked while a batch is on its way', async () => {
    await fill([entry(1), entry(2)]);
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
    const service = quizService();
    const first = service.flushOutbox();
    const second = service.flushOutbox();
    await vi.waitFor(() => {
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

  it('syncs at once, on each new start, and each time the page comes back', async () => {
    await fill([entry(1)]);
    backend.on('POST', '/quiz/sync', acceptAll);
    const visibility = manualVisibility(true);
    const service = quizService({ visibility });
    service.startOfflineSync();
    await vi.waitFor(async () => {
      expect(await stored()).toEqual([]);
    });
    service.startOfflineSync();
    expect(visibility.listenerCount()).toBe(1);
    await fill([entry(2)]);
    visibility.set(false);
    visibility.set(true);
    await vi.waitFor(async () => {
      expect(await stored()).toEqual([]);
    });
    expect(backend.to('POST', '/quiz/sync').flatMap(sent)).toEqual(['q1', 'q2']);
  });
});
