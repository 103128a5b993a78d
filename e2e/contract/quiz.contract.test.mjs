// The quiz service against the real stand-in backend started here: a started quiz must read as
// the engine expects (groups per subject, questions that normalise, no answers in an exam), a
// submission built by the engine's rules must be marked by option text, and the backend's
// refusals must give the engine's messages.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { signUp, startBackend } from './support.mjs';

let backend;
let app;

beforeAll(async () => {
  backend = await startBackend('quiz');
  process.env.MV_BASE_URL = backend.url;
  const [service, rules, question, auth, api] = await Promise.all([
    import('../../frontend/quiz/quizService.ts'),
    import('../../frontend/quiz/quizRules.ts'),
    import('../../frontend/quiz/quizQuestion.ts'),
    import('../../frontend/shell/session/authService.ts'),
    import('../../frontend/shell/session/apiClient.ts'),
  ]);
  app = { ...service, ...rules, ...question, ...auth, ...api };
  await signUp(app.authService, backend, 'Chidi Eze', `quiz.${Date.now()}@example.ng`);
});

afterAll(async () => {
  await backend?.stop();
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
