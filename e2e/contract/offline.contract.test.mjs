// The offline packs and the outbox through the front end's own services, against the real
// stand-in backend started here: the pack list, a pack download, an offline quiz marked on the
// device and sent through the outbox, and the outbox keeping another account's quizzes.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { PASSWORD, startBackend } from './support.mjs';

let backend;
let app;

async function post(route, body, token) {
  const response = await fetch(`${backend.url}${route}`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', ...(token ? { Authorization: `Bearer ${token}` } : {}) },
    body: JSON.stringify(body),
  });
  const data = await response.json();
  if (!response.ok) throw new Error(`${route} answered ${response.status}: ${data.message}`);
  return data;
}

async function get(route, token) {
  const response = await fetch(`${backend.url}${route}`, { headers: { Authorization: `Bearer ${token}` } });
  return response.json();
}

/** A verified account; answers its sign-in reply. */
async function account(name) {
  const email = `${name}.${Date.now()}@example.ng`;
  await post('/auth/register', { name, email, password: PASSWORD });
  return post('/auth/verify', { email, otp: await backend.codeFor(email) });
}

/** Makes the account the one signed in on this device, as a sign-in does. */
async function signIn(session) {
  await app.authService.saveSession({ ...session.user, token: session.accessToken, refreshToken: session.refreshToken });
}

beforeAll(async () => {
  backend = await startBackend('offline-contract');
  process.env.MV_BASE_URL = backend.url;
  const [packs, quiz, auth, storage] = await Promise.all([
    import('../../frontend/offline/packStore.ts'),
    import('../../frontend/offline/offlineQuiz.ts'),
    import('../../frontend/shell/session/authService.ts'),
    import('../../frontend/shell/storage/storage.ts'),
  ]);
  app = { ...packs, ...quiz, ...auth, ...storage };
});

afterAll(async () => {
  await backend?.stop();
});

describe('offline packs against the stand-in', () => {
  let ada;
  let bola;
  let maths;

  it('lists the packs a signed-in student can download', async () => {
    ada = await account('ada');
    bola = await account('bola');
    await signIn(ada);
    const { packs } = await app.fetchAvailable();
    expect(packs.length).toBeGreaterThanOrEqual(6);
    for (const pack of packs) {
      expect(pack).toEqual({ subjectId: expect.any(Number), name: expect.any(String), count: expect.any(Number), version: expect.any(String) });
    }
    maths = packs.find((pack) => pack.name === 'Mathematics');
    expect(maths.count).toBeGreaterThan(40);
  });

  it('downloads a whole pack: every question with its answer letter, year and paper, at the offered version', async () => {
    const stages = [];
    const entry = await app.downloadPack(maths.subjectId, (progress) => stages.push(progress.stage));
    expect(stages[0]).toBe('questions');
    expect(stages).toContain('equations');
    expect(stages.at(-1)).toBe('pictures');
    expect(entry).toMatchObject({ subjectId: maths.subjectId, count: maths.count, formatVersion: 3, images: 5, imagesNotSaved: 0 });
    expect(app.sameVersion(entry.version, maths.version)).toBe(true);
    expect(entry.bank.total).toBe(maths.count);
    expect(entry.bank.years).toEqual([2023, 2022, 2021]);
    expect(Object.values(entry.bank.counts).reduce((sum, year) => sum + year.count, 0)).toBe(maths.count);
    const pack = await app.loadPack(maths.subjectId);
    for (const question of pack.questions) {
      expect(question.answer).toMatch(/^[a-d]$/);
      expect(question.options).toHaveLength(4);
      expect([1, 2]).toContain(question.paperModel);
    }
  });

  it('marks an offline mock exam on the device as the backend does, and the outbox counts it once', async () => {
    const quiz = await app.startOfflineQuiz({ mode: 'exam', subjects: [{ subjectId: String(maths.subjectId), year: 2022, numberOfQuestions: 10 }], durationInMinutes: 10 });
    const pack = await app.loadPack(maths.subjectId);
    const byId = new Map(pack.questions.map((question) => [String(question.id), question]));
    const answers = {};
    quiz.groupedQuestions[0].questions.forEach((question, at) => {
      const full = byId.get(String(question.id));
      const right = full.options[full.answer.charCodeAt(0) - 97].text;
      // Seven right (one in another letter case), two wrong, one left out.
      if (at < 7) answers[question.id] = at === 0 ? right.toUpperCase() : right;
      else if (at < 9) answers[question.id] = full.options.find((option) => option.text !== right).text;
    });
    const result = await app.submitOfflineQuiz(quiz.id, { answers, timeSpentPerSubject: { [maths.subjectId]: 300 } });
    expect(result).toMatchObject({ totalScore: 7, totalQuestions: 10, totalPercentage: 70, offline: true });

    // The marking started a flush; wait for it, then check what the backend holds.
    await app.flushOutbox();
    expect(await app.pendingCount()).toBe(0);
    const dashboard = await get('/stats/user-dashboard', ada.accessToken);
    expect(dashboard.quizzesTaken).toBe(1);

    // The same quiz sent again (a lost reply) is accepted without being counted twice.
    const again = await post(
      '/quiz/sync',
      { sessions: [{ clientQuizId: quiz.id.slice('local-'.length), mode: 'exam', subjects: [{ subjectId: maths.subjectId }], questions: Object.keys(answers).map(Number), answers }] },
      ada.accessToken,
    );
    expect(again.results[0]).toMatchObject({ duplicate: true });
    expect(again.results[0].result).toMatchObject({ totalScore: 7, totalQuestions: 10 });
    expect((await get('/stats/user-dashboard', ada.accessToken)).quizzesTaken).toBe(1);
  });

  it("keeps one student's offline quiz on the device until that student signs in again", async () => {
    const quiz = await app.startOfflineQuiz({ mode: 'practice', subjects: [{ subjectId: String(maths.subjectId), numberOfQuestions: 5 }], durationInMinutes: 0 });
    await app.authService.logout();
    await app.submitOfflineQuiz(quiz.id, { answers: {}, timeSpentPerSubject: {} });
    expect(await app.flushOutbox()).toBe(0);

    await signIn(bola);
    expect(await app.pendingCount()).toBe(0);
    expect(await app.flushOutbox()).toBe(0);
    expect((await get('/stats/user-dashboard', bola.accessToken)).quizzesTaken).toBe(0);

    await signIn(ada);
    expect(await app.pendingCount()).toBe(1);
    expect(await app.flushOutbox()).toBe(1);
    expect((await get('/stats/user-dashboard', ada.accessToken)).quizzesTaken).toBe(2);
  });

  it('keeps a quiz the backend refuses for good aside, out of the waiting count', async () => {
    const refused = { clientQuizId: 'not-a-bank-question', account: String(ada.user.id), mode: 'practice', subjects: [{ subjectId: maths.subjectId, year: null, numberOfQuestions: 1 }], questions: [987654321], answers: {}, startedAt: new Date().toISOString(), endedAt: new Date().toISOString(), durationInMinutes: null, timeSpentPerSubject: {} };
    await app.storage.setItem(app.OUTBOX_KEY, JSON.stringify([refused]));
    expect(await app.pendingCount()).toBe(1);
    expect(await app.flushOutbox()).toBe(0);
    expect(await app.pendingCount()).toBe(0);
    expect(JSON.parse(await app.storage.getItem('offline.outbox.refused'))).toEqual([expect.objectContaining({ clientQuizId: 'not-a-bank-question', reason: expect.any(String) })]);
  });

  it('counts a quiz the backend started and the device marked as that one quiz, once', async () => {
    const chidi = await account('chidi');
    await signIn(chidi);
    const start = () => post('/quiz/start', { mode: 'exam', subjects: [{ subjectId: maths.subjectId, numberOfQuestions: 5 }], durationInMinutes: 10 }, chidi.accessToken);
    const pack = await app.loadPack(maths.subjectId);
    const byId = new Map(pack.questions.map((question) => [String(question.id), question]));
    // The first three right.
    const answersTo = ({ quiz }) =>
      Object.fromEntries(quiz.groupedQuestions[0].questions.slice(0, 3).map((question) => {
        const full = byId.get(String(question.id));
        return [question.id, full.options[full.answer.charCodeAt(0) - 97].text];
      }));
    const markHere = ({ quiz }, answers) => {
      const subjects = [{ subjectId: String(maths.subjectId), name: 'Mathematics', questions: quiz.groupedQuestions[0].questions }];
      return app.markOnDevice({ quizId: quiz.id, mode: 'exam', durationInMinutes: 10, subjects, submission: { answers, timeSpentPerSubject: {} } });
    };

    // The submission reached the backend but its reply was lost, so the device marked it too.
    const submitted = await start();
    const answers = answersTo(submitted);
    await post(`/quiz/${submitted.quiz.id}/submit`, { answers }, chidi.accessToken);
    const marked = await markHere(submitted, answers);
    expect(marked).toMatchObject({ quizId: submitted.quiz.id, totalScore: 3, totalQuestions: 5 });
    await app.flushOutbox();
    expect(await app.pendingCount()).toBe(0);
    expect((await get('/stats/user-dashboard', chidi.accessToken)).quizzesTaken).toBe(1);

    // The submission never arrived: the synced result closes that same quiz.
    const unsent = await start();
    await markHere(unsent, answersTo(unsent));
    await app.flushOutbox();
    expect(await app.pendingCount()).toBe(0);
    expect((await get('/stats/user-dashboard', chidi.accessToken)).quizzesTaken).toBe(2);
    await expect(post(`/quiz/${unsent.quiz.id}/submit`, { answers: {} }, chidi.accessToken)).rejects.toThrow(/409/);
  });

  it('removes the pack and its entry', async () => {
    await app.removePack(maths.subjectId);
    expect(await app.isDownloaded(maths.subjectId)).toBe(false);
    expect(await app.loadPack(maths.subjectId)).toBeNull();
  });
});
