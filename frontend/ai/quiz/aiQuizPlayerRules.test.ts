// @vitest-environment node
import { describe, expect, it } from 'vitest';
import type { AiQuizRecord } from './aiQuizRecord';
import { bandForScore, firstRound, guestNote, nextQuestion, pick, progressShare, reportContent, retryRound, scorePercent, shortfallNote, tileState } from './aiQuizPlayerRules';

describe('reaction bands', () => {
  it.each([
    [17, 20, 85, 'That was excellent.', 'cheer'],
    [2, 3, 67, 'Halfway there.', 'encourage'],
    [0, 0, 0, 'This one was hard.', null],
    [59, 200, 30, 'Now we know where to work.', 'encourage'],
    [211, 250, 84, 'Strong round.', 'cheer'],
    [1, 8, 13, 'This one was hard.', null],
  ])('%i of %i is %i%%: "%s"', (right, total, percent, title, gesture) => {
    expect(scorePercent(right, total)).toBe(percent);
    expect(bandForScore(percent)).toMatchObject({ title, gesture });
  });

  it('falls to the last band below every minimum', () => {
    expect(bandForScore(-5).title).toBe('This one was hard.');
  });
});

const QUIZ: AiQuizRecord = {
  id: 'q1',
  title: 'Cells',
  questions: [
    { question: 'Powerhouse of the cell?', options: ['Nucleus', 'Mitochondrion', 'Ribosome', 'Wall'], answer: 1, explanation: '' },
    { question: 'Plant cells have a…', options: ['Wall', 'Tail'], answer: 0, explanation: '', year: '2019' },
    { question: 'Third', options: ['x', 'y'], answer: 1, explanation: '' },
  ],
};

describe('a round', () => {
  it('counts only the first pick of a question', () => {
    let round = pick(QUIZ, firstRound(QUIZ), 1);
    round = pick(QUIZ, round, 2);
    expect(round).toMatchObject({ picked: 1, score: 1 });
    round = pick(QUIZ, nextQuestion(round), 1);
    round = pick(QUIZ, round, 0);
    expect(round).toMatchObject({ position: 1, picked: 1, score: 1 });
  });

  it('does not move on before a pick, nor past the last question', () => {
    expect(nextQuestion(firstRound(QUIZ)).position).toBe(0);
    const last = { ...firstRound(QUIZ), position: 2, picked: 0 };
    expect(nextQuestion(last)).toBe(last);
  });

  it('retries every question in a new order from the first, with nothing scored', () => {
    // Each draw picks the lowest place: [0, 1, 2] becomes [1, 2, 0].
    const retried = retryRound({ order: [0, 1, 2], position: 2, picked: 1, score: 3, finished: true }, () => 0);
    expect(retried).toEqual({ order: [1, 2, 0], position: 0, picked: null, score: 0, finished: false });
  });

  it.each([
    [null, ['idle', 'idle', 'idle', 'idle']],
    [1, ['faded', 'right', 'faded', 'faded']],
    [3, ['faded', 'right', 'faded', 'wrong']],
  ])('tiles after picking %s', (picked, states) => {
    expect([0, 1, 2, 3].map((index) => tileState(index, 1, picked))).toEqual(states);
  });

  it('fills the bar for the last question only once it is answered', () => {
    expect(progressShare(2, false, 3)).toBeCloseTo(2 / 3);
    expect(progressShare(2, true, 3)).toBe(1);
  });
});

it('reports a question with its lettered options, and notes a guest question\'s year', () => {
  expect(reportContent(QUIZ.questions[1] as never)).toBe('Plant cells have a…\nA. Wall\nB. Tail');
  expect(guestNote(QUIZ.questions[1] as never)).toBe("Past question · 2019. You're practising as a guest: your score is not saved.");
  expect(guestNote(QUIZ.questions[0] as never)).toBe("Past question. You're practising as a guest: your score is not saved.");
});

describe('a quiz shorter than asked for', () => {
  it.each([
    ['three of five', 5, 3, 'Your notes gave enough for 3 questions, not 5. Add more of your notes to get more questions.'],
    ['one of five', 5, 1, 'Your notes gave enough for 1 question, not 5. Add more of your notes to get more questions.'],
    ['as many as asked', 3, 3, null],
    ['more than asked', 2, 3, null],
    ['no count asked for', undefined, 3, null],
    ['nothing to play', 5, 0, null],
  ])('%s: %j', (_case, requestedCount, made, note) => {
    const quiz: AiQuizRecord = { ...QUIZ, questions: QUIZ.questions.slice(0, made), ...(requestedCount === undefined ? {} : { requestedCount }) };
    expect(shortfallNote(quiz)).toBe(note);
  });
});
