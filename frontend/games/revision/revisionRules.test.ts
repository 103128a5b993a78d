// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { bestAtStart, clockLabel, clockShare, clockText, isRight, recordedRound, resultTexts, roundResult, survivalLine, tileStates } from './revisionRules';

describe('isRight', () => {
  it.each([
    ['C', 2, true], ['c', 2, true], [' b ', 1, true], ['C', 1, false], ['a', 0, true], ['a', 3, false],
  ])('correctOption %j, option %i → %s', (letter, tapped, right) => {
    expect(isRight(letter, tapped)).toBe(right);
  });
});

describe('tileStates', () => {
  it.each([
    ['before an answer', null, ['idle', 'idle', 'idle', 'idle']],
    ['after a right answer', 2, ['faded', 'faded', 'right', 'faded']],
    ['after a wrong answer', 0, ['wrong', 'faded', 'right', 'faded']],
  ])('%s', (_, chosen, states) => {
    expect(tileStates(4, 2, chosen)).toEqual(states);
  });
});

describe('the clock', () => {
  it.each([
    [60_000, '1:00', '60 seconds left', 1],
    [59_001, '1:00', '60 seconds left', 59_001 / 60_000],
    [59_000, '0:59', '59 seconds left', 59_000 / 60_000],
    [9_500, '0:10', '10 seconds left', 9_500 / 60_000],
    [1, '0:01', '1 seconds left', 1 / 60_000],
    [0, '0:00', '0 seconds left', 0],
    [-300, '0:00', '0 seconds left', 0],
  ])('%i ms left reads %s', (left, text, label, share) => {
    expect(clockText(left)).toBe(text);
    expect(clockLabel(left)).toBe(label);
    expect(clockShare(left)).toBeCloseTo(share);
  });
});

describe('resultTexts', () => {
  it.each([
    ['beat-the-clock', 14, 17, 9, { headline: '14 right', detail: 'in 60 seconds, 17 answered', newBest: true, previousBest: 9, good: true }],
    ['beat-the-clock', 0, 0, 0, { headline: '0 right', detail: 'in 60 seconds, 0 answered', newBest: false, previousBest: 0, good: false }],
    ['survival', 6, 7, 8, { headline: 'Streak of 6', detail: 'Question 7 was the one that got away.', newBest: false, previousBest: 8, good: true }],
    ['survival', 0, 1, 0, { headline: 'Streak of 0', detail: 'Question 1 was the one that got away.', newBest: false, previousBest: 0, good: false }],
    ['survival', 5, 5, 2, { headline: 'Streak of 5', detail: 'You answered all 5. Nothing got past you.', newBest: true, previousBest: 2, good: true }],
    ['survival', 10, 10, 10, { headline: 'Streak of 10', detail: 'You answered all 10. Nothing got past you.', newBest: false, previousBest: 10, good: true }],
    ['beat-the-clock', 3, 5, 0, { headline: '3 right', detail: 'in 60 seconds, 5 answered', newBest: true, previousBest: 0, good: true }],
    ['beat-the-clock', 2, 4, 5, { headline: '2 right', detail: 'in 60 seconds, 4 answered', newBest: false, previousBest: 5, good: false }],
  ] as const)('%s: %i right of %i with a best of %i', (game, right, answered, best, expected) => {
    const texts = resultTexts(game, 'Chemistry', roundResult({ right, answered }, best));
    expect(texts).toEqual({
      eyebrow: `${game === 'survival' ? 'SURVIVAL' : 'BEAT THE CLOCK'} · CHEMISTRY`,
      practiseLabel: 'Practise Chemistry properly',
      ...expected,
    });
  });
});

describe('recordedRound', () => {
  it.each([
    ['Beat the Clock with its minute', 'beat-the-clock', 14, 17, 9, { gameType: 'beat-the-clock', score: 14, totalQuestions: 17, won: true, durationSeconds: 60 }],
    ['Survival without a duration', 'survival', 0, 1, 0, { gameType: 'survival', score: 0, totalQuestions: 1, won: false }],
    ['a best equalled, not beaten', 'survival', 10, 11, 10, { gameType: 'survival', score: 10, totalQuestions: 11, won: false }],
    ['nothing for a round with no answer', 'beat-the-clock', 0, 0, 4, null],
  ] as const)('%s', (_, game, right, answered, best, recorded) => {
    expect(recordedRound(game, roundResult({ right, answered }, best))).toEqual(recorded);
  });
});

describe('bestAtStart', () => {
  it.each([
    ['the screen’s best before any round', 9, null, 9],
    ['the previous round’s new best', 9, roundResult({ right: 12, answered: 13 }, 9), 12],
    ['the screen’s best after a round that did not beat it', 9, roundResult({ right: 4, answered: 6 }, 9), 9],
  ])('%s', (_, best, previous, expected) => {
    expect(bestAtStart(best, previous)).toBe(expected);
  });
});

describe('survivalLine', () => {
  it.each([
    [0, 0, 0, 'Your first streak  ·  Question 1'],
    [4, 2, 2, 'Best streak 4  ·  Question 3'],
    [4, 6, 6, 'Best streak 6  ·  Question 7'],
  ])('best %i, %i right, position %i', (best, right, position, line) => {
    expect(survivalLine(best, right, position)).toBe(line);
  });
});
