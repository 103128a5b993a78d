// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { helpOffered, ladderTexts, ladderTileStates, recordedClimb, removedPositions } from './ladderRules';

describe('Remove 2', () => {
  it.each([
    [['a', 'b', 'c', 'd'], 2],
    [['a', 'b', 'c', 'd', 'e'], 3],
    [['a', 'b', 'c'], 1],
    [['a', 'b'], 0],
  ])('on %j takes away %i wrong options, never the answer', (options, count) => {
    for (const random of [() => 0, () => 0.5, () => 0.999]) {
      const removed = removedPositions(options, 'b', random);
      expect(removed).toHaveLength(count);
      expect(removed).not.toContain(1);
      expect(new Set(removed).size).toBe(count);
    }
    expect(helpOffered(options.length)).toBe(count > 0);
  });
});

describe('ladderTileStates', () => {
  const options = ['a', 'b', 'c', 'd'];
  it.each([
    ['before a choice, the taken-away options faded', null, [0, 3], ['faded', 'idle', 'idle', 'faded']],
    ['after a right choice', 1, [0, 3], ['faded', 'right', 'faded', 'faded']],
    ['after a wrong choice', 2, [], ['faded', 'right', 'wrong', 'faded']],
  ])('%s', (_, chosen, removed, states) => {
    expect(ladderTileStates(options, 'b', chosen, removed)).toEqual(states);
  });
});

describe('ladderTexts', () => {
  it.each([
    ['a win, the third', { rungs: 10, won: true, total: 10, wins: 3 }, 'You won it all', 'All 10 right. That is 3 wins now.', true],
    ['a first win on a short set', { rungs: 4, won: true, total: 4, wins: 1 }, 'You won it all', 'All 4 right. That is 1 win now.', true],
    ['a wrong first answer', { rungs: 0, won: false, total: 10, wins: 0 }, '0 of 10', 'The first one got you. Have another go.', false],
    ['one rung', { rungs: 1, won: false, total: 10, wins: 0 }, '1 of 10', 'You climbed 1 rung before one got away.', false],
    ['six rungs', { rungs: 6, won: false, total: 10, wins: 0 }, '6 of 10', 'You climbed 6 rungs before one got away.', true],
  ])('%s', (_, result, headline, detail, good) => {
    expect(ladderTexts(result)).toEqual({ eyebrow: 'BRAIN LADDER', headline, detail, newBest: false, good });
    expect(recordedClimb(result)).toEqual({ gameType: 'millionaire', score: result.rungs, totalQuestions: result.total, won: result.won });
  });
});
