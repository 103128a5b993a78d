// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { quizJob, quizRecord, quizSummaries } from './aiQuizRecord';

const good = { question: 'What is $2^3$?', options: ['6', '8', '9', '12'], answer: 1, explanation: '2 × 2 × 2.' };

describe('quiz records', () => {
  it.each([
    ['one option only', { ...good, options: ['8'], answer: 0 }],
    ['no options', { ...good, options: undefined }],
    ['an answer past the options', { ...good, options: ['6', '8'], answer: 2 }],
    ['a negative answer', { ...good, answer: -1 }],
    ['an answer given as text', { ...good, answer: '1' }],
    ['a fractional answer', { ...good, answer: 0.5 }],
    ['not a record', 'What is 2 + 2?'],
  ])('leaves out a question with %s', (_case, bad) => {
    expect(quizRecord({ id: 'q1', title: 'Powers', questions: [bad, good] })?.questions).toEqual([good]);
  });

  it('keeps two options, a year as text and an empty explanation', () => {
    const quiz = quizRecord({ id: 7, title: 'Physics: try it', subject: 'Physics', questions: [{ question: 'True?', options: ['Yes', 'No'], answer: 0, year: 2019 }] });
    expect(quiz).toEqual({ id: '7', title: 'Physics: try it', subject: 'Physics', questions: [{ question: 'True?', options: ['Yes', 'No'], answer: 0, explanation: '', year: '2019' }] });
  });

  it.each([
    [5, 5],
    [0, undefined],
    [-3, undefined],
    [2.5, undefined],
    ['5', undefined],
    [null, undefined],
  ])('reads a requested count of %j as %j', (requestedCount, expected) => {
    expect(quizRecord({ id: 'q', title: 'T', questions: [good], requestedCount })?.requestedCount).toBe(expected);
  });

  it('reads a record without questions as a quiz with none, and a non-record as none', () => {
    expect(quizRecord({ id: 'q', title: 'T' })?.questions).toEqual([]);
    expect(quizRecord(null)).toBeNull();
    expect(quizRecord([good])).toBeNull();
  });
});

it('reads list rows, leaving out rows without an id and keeping a best of 0', () => {
  const rows = quizSummaries({ quizzes: [{ id: 'a', title: 'Cells', questionCount: 10, bestScore: 0, source: 'pdf' }, { title: 'no id' }, { id: 'b', title: 'Verbs', questionCount: '5' }] });
  expect(rows).toEqual([
    { id: 'a', title: 'Cells', questionCount: 10, bestScore: 0, source: 'pdf' },
    { id: 'b', title: 'Verbs', questionCount: 0, bestScore: null, source: '' },
  ]);
  expect(quizSummaries({})).toEqual([]);
});

it('reads a job, with no id as none', () => {
  expect(quizJob({ id: 'j1', status: 'reading', pagesDone: 2, pagesTotal: 9, error: ' ' })).toEqual({ id: 'j1', status: 'reading', pagesDone: 2, pagesTotal: 9, error: null });
  expect(quizJob({ status: 'done' })).toBeNull();
});
