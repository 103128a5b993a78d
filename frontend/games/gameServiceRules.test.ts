// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { bankQuestions, difficultyOf, ladderQuestions, ladderRound, resultBody, resultId, withResultId, type LadderQuestion } from './gameServiceRules';

/** A random source that keeps the dealt order: every pick takes the last position. */
const keepOrder = () => 0.999999;

function ladder(difficulty: unknown, count: number, tag = String(difficulty)): LadderQuestion[] {
  return Array.from({ length: count }, (_, at) => ({ id: `${tag}-${String(at)}`, question: 'Q', options: ['a', 'b'], answer: 'a', difficulty }));
}

const times = (difficulty: string, count: number): string[] => Array.from({ length: count }, () => difficulty);

const difficulties = (round: readonly LadderQuestion[]) => round.map((question) => difficultyOf(question));

describe('ladderRound', () => {
  it.each([
    ['12 easy only', ladder('easy', 12), 10, times('easy', 10)],
    ['2 easy, 1 medium, 20 hard', [...ladder('easy', 2), ...ladder('medium', 1), ...ladder('hard', 20)], 10, ['easy', 'easy', 'medium', ...times('hard', 7)]],
    ['plenty of each', [...ladder('hard', 5), ...ladder('easy', 5), ...ladder('medium', 5)], 10, [...times('easy', 4), ...times('medium', 3), ...times('hard', 3)]],
    ['n = 1 with every difficulty', [...ladder('hard', 3), ...ladder('medium', 3), ...ladder('easy', 3)], 1, ['easy']],
    ['n = 1 without easy', [...ladder('hard', 3), ...ladder('medium', 3)], 1, ['medium']],
    ['n = 1 with hard only', ladder('hard', 3), 1, ['hard']],
    ['fewer than asked', [...ladder('hard', 2), ...ladder('easy', 1)], 10, ['easy', 'hard', 'hard']],
    ['an unknown difficulty counts as medium', [...ladder('tricky', 3), ...ladder(undefined, 3, 'none'), ...ladder('easy', 4), ...ladder('hard', 3)], 10, [...times('easy', 4), ...times('medium', 3), ...times('hard', 3)]],
    ['an empty list', [], 10, []],
  ])('%s', (_, questions, n, expected) => {
    expect(difficulties(ladderRound(questions, n, keepOrder))).toEqual(expected);
  });

  it('takes each bucket in its shuffled order and makes a short bucket up from the pooled leftovers', () => {
    const easy = ladder('easy', 6);
    const round = ladderRound(easy, 3, () => 0);
    // Every pick of position 0 rotates the list by one, so the result depends on the random source.
    expect(round).toHaveLength(3);
    expect(new Set(round.map((question) => question.id)).size).toBe(3);
    expect(round.map((question) => question.id)).not.toEqual(ladderRound(easy, 3, keepOrder).map((question) => question.id));
  });
});

describe('ladderQuestions', () => {
  it.each([
    ['options as a list of texts', { question: 'Q', options: [' Lagos ', 'Abuja', ''], answer: 'Abuja ' }, ['Lagos', 'Abuja'], 'Abuja'],
    ['options as the text of a JSON list of records', { question: 'Q', options: '[{"text":"Ice"},{"text":"Fire"},{}]', answer: 'Fire' }, ['Ice', 'Fire'], 'Fire'],
    ['numeric options and answer kept as their digits', { question: 'How many legs has a spider?', options: [6, 8, { text: 10 }], answer: 8 }, ['6', '8', '10'], '8'],
  ])('keeps %s', (_, entry, options, answer) => {
    expect(ladderQuestions([{ id: 1, ...entry, extra: 'kept' }])).toEqual([{ id: 1, ...entry, options, answer, extra: 'kept' }]);
  });

  it.each([
    ['an answer not among its options', { question: 'Q', options: ['a', 'b'], answer: 'c' }],
    ['options that are not JSON', { question: 'Q', options: 'a, b', answer: 'a' }],
    ['one option', { question: 'Q', options: ['a'], answer: 'a' }],
    ['no question text', { question: '  ', options: ['a', 'b'], answer: 'a' }],
    ['no answer', { question: 'Q', options: ['a', 'b'] }],
  ])('drops an entry with %s', (_, entry) => {
    expect(ladderQuestions({ questions: [entry] })).toEqual([]);
  });

  it.each([[null], ['nothing'], [{ questions: 'no' }]])('reads %j as no questions', (reply) => {
    expect(ladderQuestions(reply)).toEqual([]);
  });
});

describe('bankQuestions', () => {
  const options = [{ text: 'one' }, { text: 'two' }, { text: 'three' }];
  it('keeps usable questions in the order received', () => {
    const reply = {
      questions: [
        { id: 1, question: 'First', options, correctOption: 'C' },
        { id: 2, question: '', options, correctOption: 'a' },
        { id: 3, question: 'Short', options: options.slice(0, 1), correctOption: 'a' },
        { id: 4, question: 'No key', options, correctOption: ' ' },
        { id: 5, question: 'Past the last option', options, correctOption: 'd' },
        { id: 6, question: 'Not a letter', options, correctOption: '2' },
        { id: 7, question: 'Last', options, correctOption: 'b' },
      ],
    };
    expect(bankQuestions(reply).map((question) => question.id)).toEqual([1, 7]);
  });

  it.each([[[]], [{ questions: null }], ['text']])('reads %j as no questions', (reply) => {
    expect(bankQuestions(reply)).toEqual([]);
  });
});

describe('resultBody', () => {
  it.each([
    ['a duration', 60, { durationSeconds: 60 }],
    ['a duration of 0', 0, {}],
    ['no duration', undefined, {}],
  ])('with %s', (_, durationSeconds, extra) => {
    expect(resultBody({ gameType: 'survival', score: 3, totalQuestions: 4, won: true, durationSeconds }, 'r-1')).toEqual({ gameType: 'survival', score: 3, totalQuestions: 4, won: true, ...extra, clientResultId: 'r-1' });
  });
});

describe('result ids', () => {
  it.each([
    ['the lowest draw', 0, '1767600000000-3-000000'],
    ['the highest draw', 1 - 2 ** -52, '1767600000000-3-zzzzzz'],
  ])('are the time, the count and six characters of %s, in what the backend takes', (_, draw, id) => {
    expect(resultId(1767600000000, 3, () => draw)).toBe(id);
    expect(id).toMatch(/^[A-Za-z0-9_-]{1,64}$/);
  });

  it('gives a kept body without one its queue id, and leaves one that has an id alone', () => {
    const body = { gameType: 'survival', score: 1 };
    expect(withResultId(body, 'kept-1')).toEqual({ ...body, clientResultId: 'kept-1' });
    expect(withResultId({ ...body, clientResultId: 'r-1' }, 'kept-1')).toEqual({ ...body, clientResultId: 'r-1' });
  });
});
