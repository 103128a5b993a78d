// The quiz service against the real stand-in backend started here: a started quiz must read as
// the engine expects (groups per subject, questions that normalise, no answers in an exam), a
// submission built by the engine's rules must be marked by option text, and the backend's
// refusals must give the engine's messages.
import 'fake-indexeddb/auto';
import { spawn } from 'node:child_process';
import { mkdtemp, readdir, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

const ROOT = process.env.CONTRACT_REPO_ROOT ?? process.cwd();
const BUILD_DIR = process.env.MV_BUILD_DIR ?? path.join(ROOT, 'build');
const BACKEND = path.join(BUILD_DIR, 'backend', 'mentorvale-backend');

let server;
let folder;
let mailbox;
let app;

async function startBackend() {
  folder = await mkdtemp(path.join(tmpdir(), 'mentorvale-quiz-'));
  mailbox = path.join(folder, 'mailbox');
  server = spawn(BACKEND, ['--port', '0', '--db', path.join(folder, 'test.db'), '--mailbox', mailbox, '--fast-hashing'], {
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  return new Promise((resolve, reject) => {
    let output = '';
    const timer = setTimeout(() => reject(new Error(`the backend did not start:\n${output}`)), 20_000);
    const read = (chunk) => {
      output += chunk;
      const match = /listening on (http:\/\/127\.0\.0\.1:\d+)/.exec(output);
      if (match) {
        clearTimeout(timer);
        resolve(match[1]);
      }
    };
    server.stdout.on('data', read);
    server.stderr.on('data', read);
    server.on('error', (error) => {
      clearTimeout(timer);
      reject(error);
    });
    server.on('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`the backend stopped with ${code}:\n${output}`));
    });
  });
}

async function codeFor(address) {
  for (let attempt = 0; attempt < 50; attempt += 1) {
    const names = (await readdir(mailbox).catch(() => [])).filter((name) => name.endsWith('.eml')).sort().reverse();
    for (const name of names) {
      const text = await readFile(path.join(mailbox, name), 'utf8');
      if (!text.includes(`To: ${address}\r\n`)) continue;
      const code = /^ {4}(\S+)\r?$/m.exec(text)?.[1];
      if (code) return code;
    }
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  throw new Error(`no code was mailed to ${address}`);
}

beforeAll(async () => {
  process.env.MV_BASE_URL = await startBackend();
  const [service, rules, question, auth, api] = await Promise.all([
    import('../../frontend/quiz/quizService.ts'),
    import('../../frontend/quiz/quizRules.ts'),
    import('../../frontend/quiz/quizQuestion.ts'),
    import('../../frontend/shell/authService.ts'),
    import('../../frontend/shell/apiClient.ts'),
  ]);
  app = { ...service, ...rules, ...question, ...auth, ...api };
  const email = `quiz.${Date.now()}@example.ng`;
  await app.authService.register('Chidi Eze', email, 'study-hard-2026');
  const { data } = await app.authService.verify(email, await codeFor(email));
  await app.authService.saveTokens(data.accessToken, data.refreshToken);
});

afterAll(async () => {
  if (server && server.exitCode === null) {
    const stopped = new Promise((resolve) => server.once('exit', resolve));
    server.kill('SIGTERM');
    await stopped;
  }
  if (folder) await rm(folder, { recursive: true, force: true });
});

/** The route params a set-up screen would send for the bank's first two subjects. */
async function routeParams(mode, counts) {
  const { data } = await app.apiClient.get('/subjects');
  const chosen = data.slice(0, counts.length);
  return {
    subjects: chosen.map((subject, index) => ({ subjectId: String(subject.id), numberOfQuestions: counts[index] })),
    originalSubjects: chosen.map((subject) => ({ id: subject.id, name: subject.name })),
    mode,
    duration: 30,
  };
}

/** Starts a quiz as the engine does and loads its questions per subject. */
async function start(params) {
  const quiz = await app.quizService.start(app.startBody(params));
  const subjects = app.subjectList(params.subjects, params.originalSubjects);
  return { quiz, subjects, loaded: app.questionsFromQuiz(quiz, subjects) };
}

describe('the quiz service against the stand-in', () => {
  it('starts an exam whose groups fill every subject with questions that carry no answers', async () => {
    const params = await routeParams('exam', [5, 3]);
    const { quiz, subjects, loaded } = await start(params);
    expect(quiz.id).toMatch(/\S/);
    expect(app.quizIdOf(quiz)).toBe(quiz.id);
    expect(quiz.durationInMinutes).toBe(30);
    expect(subjects.map((subject) => loaded.questions[subject._id].length)).toEqual([5, 3]);
    for (const question of Object.values(loaded.questions).flat()) {
      expect(question.id).toBeDefined();
      expect(question.question).toMatch(/\S/);
      expect(question.options.length).toBeGreaterThanOrEqual(2);
      expect(question.correctOption).toBeUndefined();
      expect(question.options.some((option) => option.isCorrect)).toBe(false);
    }
  });

  it('marks a practice submission built by the engine by option text, and refuses a second one', async () => {
    const params = await routeParams('practice', [4, 2]);
    const { quiz, subjects, loaded } = await start(params);
    // The first subject all right (by the correctness rule), one of the second wrong, one unanswered.
    const answers = {};
    const [first, second] = subjects;
    answers[first._id] = Object.fromEntries(loaded.questions[first._id].map((question, index) => [index, question.options.findIndex((_, at) => app.isOptionCorrect(question, at))]));
    const wrong = loaded.questions[second._id][0].options.findIndex((_, at) => !app.isOptionCorrect(loaded.questions[second._id][0], at));
    answers[second._id] = { 0: wrong };
    expect(Object.values(answers[first._id]).every((index) => index >= 0)).toBe(true);

    const tally = app.localTally(subjects, loaded.questions, answers);
    const submission = app.buildSubmission('practice', subjects, tally, {});
    const result = await app.quizService.submit(quiz.id, submission);
    expect(result.subjectResults.map((row) => [String(row.subjectId), row.score, row.outOf])).toEqual([[first._id, 4, 4], [second._id, 0, 2]]);
    expect(result).toMatchObject({ totalScore: 4, totalQuestions: 6 });
    const figures = app.resultFigures(result, tally, subjects, loaded.questions);
    expect(figures).toMatchObject({ finalScore: 100, finalTotal: 200, correct: 4, totalQuestions: 6, answered: 5 });
    expect(figures.subjects.map((row) => row.score)).toEqual(tally.subjects.map((row) => row.percentage));
    const ids = Object.values(loaded.questions).flat().map((question) => String(question.id));
    expect(result.detailedResults.map((entry) => String(entry.questionId)).sort()).toEqual([...ids].sort());

    const again = await app.quizService.submit(quiz.id, submission).catch((error) => error);
    expect(again.status).toBe(409);
  });

  it('answers a paper the bank cannot fill with the set-up hint', async () => {
    const params = await routeParams('exam', [5000]);
    const failure = await app.quizService.start(app.startBody(params)).catch((error) => error);
    expect(failure.status).toBe(400);
    expect(app.startFailureMessage(failure)).toBe(app.NOT_ENOUGH_MESSAGE);
  });

  it('refuses a submission for a quiz the account does not have', async () => {
    const failure = await app.quizService.submit('not-a-quiz/../x', { answers: {}, timeSpentPerSubject: {} }).catch((error) => error);
    expect(failure.status).toBe(404);
  });
});
