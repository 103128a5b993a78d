import { beforeEach, describe, expect, it, vi } from 'vitest';
import { resetLocalState } from '../shell/testing/localState';
import { type ScriptedFetch, scriptedFetch } from '../shell/testing/scriptedFetch';
import { normaliseQuestion } from './quizQuestion';
import { buildCorrections } from './quizRules';
import { normaliseResult, quizService, sessionFromStartReply } from './quizService';

let backend: ScriptedFetch;

beforeEach(async () => {
  await resetLocalState();
  backend = scriptedFetch();
  vi.stubGlobal('fetch', backend.fetch);
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
});

const GROUP = { subjectId: 3, name: 'Physics', year: null, numberOfQuestions: 1, questions: [{ id: 1 }, 'junk'] };

describe('sessionFromStartReply', () => {
  it.each<[string, unknown, string | null]>([
    ['the quiz under `quiz`', { quiz: { id: 'a1', _id: 'a1', groupedQuestions: [GROUP] } }, 'a1'],
    ['a bare quiz with `_id`, under that id', { _id: 'b2', groupedQuestions: [GROUP] }, 'b2'],
    ['nothing for a bare quiz with only `id`', { id: 'c3', groupedQuestions: [GROUP] }, null],
    ['nothing for a reply that is not a record', [GROUP], null],
  ])('takes %s', (_name, reply, id) => {
    expect(sessionFromStartReply(reply)?.id ?? null).toBe(id);
  });

  it('keeps only record groups and record questions, and the backend clock', () => {
    const quiz = sessionFromStartReply({ quiz: { id: 'a1', groupedQuestions: [GROUP, 4], secondsLeft: 30 } });
    expect(quiz?.groupedQuestions).toEqual([{ ...GROUP, questions: [{ id: 1 }] }]);
    expect(quiz?.secondsLeft).toBe(30);
  });
});

it('reads a marking, keeping the lists only when given', () => {
  expect(normaliseResult({ totalScore: '3', subjectResults: [{ subjectId: 3, subjectName: 'Physics', score: 1, outOf: 2 }, null] })).toMatchObject({
    totalScore: 3,
    subjectResults: [{ subjectId: 3, subjectName: 'Physics', score: 1, outOf: 2 }],
  });
  expect(normaliseResult({ totalScore: 3 })).not.toHaveProperty('subjectResults');
  expect(normaliseResult('done')).toBeNull();
});

it("hands the review the question's own answer and explanation where the marking left them out", () => {
  const result = normaliseResult({ detailedResults: [{ questionId: 5 }, { questionId: 6, correctAnswer: 'a', explanation: 'Marked.', isCorrect: true }] });
  const question = normaliseQuestion({ id: 5, question: 'Q', options: ['x', 'y'], correctOption: 'b', explanation: 'Own.' });
  const other = normaliseQuestion({ id: 6, question: 'R', options: ['x', 'y'], correctOption: 'b' });
  const items = buildCorrections([{ _id: '3', name: 'Physics' }], { '3': [question, other] }, {}, result);
  expect(items.map((item) => [item.correctOption, item.explanation, item.serverCorrect])).toEqual([
    ['b', 'Own.', undefined],
    ['a', 'Marked.', true],
  ]);
});

describe('requests', () => {
  it('posts the submission under the encoded id and reads its result', async () => {
    backend.on('POST', '/quiz/a%2Fb/submit', { json: { result: { totalScore: 1 } } });
    expect(await quizService.submit('a/b', { answers: { '1': 'x' }, timeSpentPerSubject: { '3': 4 } })).toMatchObject({ totalScore: 1 });
    expect(backend.to('POST', '/quiz/a%2Fb/submit')[0]?.body).toEqual({ answers: { '1': 'x' }, timeSpentPerSubject: { '3': 4 } });
  });
});
