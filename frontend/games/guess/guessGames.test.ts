// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { creditLine, isGuessGameAvailable, isNewBest, nextBestToBeat, resultRecord, storedSettings } from './guessGames';
import { buildCarRound, buildCountryRound, type GuessResult } from './guessRules';

describe('storedSettings', () => {
  it.each([
    ['country', '{"clue":"shape","region":"Asia","level":"hard"}', { clue: 'shape', region: 'Asia', level: 'hard' }],
    ['country', '{"clue":"smell","region":"Antarctica","level":"medium"}', { level: 'medium' }],
    ['country', '{"region":"asia","level":3,"extra":true}', {}],
    ['country', '{"clue":null,"region":["Asia"]}', {}],
    ['car', '{"level":"hard"}', { level: 'hard' }],
    ['car', '{"group":"fast","level":"impossible"}', { group: 'fast' }],
    ['car', '{"group":"boats"}', {}],
    ['car', '{"clue":"flag"}', {}],
    ['country', 'not json', {}],
    ['country', '["flag"]', {}],
    ['car', 'null', {}],
    ['car', null, {}],
  ] as const)('%s %s → %j', (game, text, kept) => {
    expect(storedSettings(game, text)).toEqual(kept);
  });

  it('a damaged record never leaves a round empty', () => {
    const country = { clue: 'flag', region: 'World', level: 'easy', ...storedSettings('country', '{"region":"Atlantis","clue":"shape"}') };
    expect(buildCountryRound(country).questions).toHaveLength(10);
    const car = { group: 'all', level: 'easy', ...storedSettings('car', '{"group":"","level":"hard"}') };
    expect(buildCarRound(car).questions).toHaveLength(10);
  });
});

describe('the best to beat', () => {
  it.each([
    // The game's best, the round just played and the best so far: the largest counts.
    [0, null, 0, 0],
    [500, null, 0, 500],
    [500, 900, 0, 900],
    [500, 300, 700, 700],
    [0, 0, 0, 0],
  ])('best %i, last %s, so far %i → %i', (best, last, soFar, next) => {
    expect(nextBestToBeat(best, last, soFar)).toBe(next);
  });

  it.each([
    [0, 0, false],
    [0, 100, true],
    [900, 900, false],
    [900, 905, true],
    [900, 400, false],
  ])('previous best %i, score %i → new best %s', (previous, score, expected) => {
    expect(isNewBest(score, previous)).toBe(expected);
  });
});

describe('resultRecord', () => {
  const result = (correct: number): GuessResult => ({ score: 1234, correct, total: 10, bestStreak: 3, missed: [], fastest: 2.1, seconds: 95 });
  it.each([
    [6, false],
    [7, true],
  ])('%i right → won %s', (correct, won) => {
    expect(resultRecord('car', result(correct))).toEqual({ gameType: 'car-guess', score: 1234, totalQuestions: 10, won, durationSeconds: 95 });
  });
});

describe('creditLine', () => {
  it.each([
    [{ author: 'A. Driver', license: 'CC BY-SA 4.0', changes: 'Cropped and resized' }, 'A. Driver · CC BY-SA 4.0'],
    [{ author: 'B. Rider', license: 'CC0', changes: 'Cropped and resized; lettering on the side removed' }, 'B. Rider · CC0 · Cropped and resized; lettering on the side removed'],
  ])('%j', (credit, line) => {
    expect(creditLine(credit)).toBe(line);
  });
});

describe('isGuessGameAvailable', () => {
  const photo = { uri: '/assets/x.webp', width: 600, height: 400 };
  it.each([
    ['country', [], true],
    ['car', [], false],
    ['car', [{ image: photo }, {}], false],
    ['car', [{ image: photo }, { image: photo }], true],
  ] as const)('%s with %j', (game, cars, available) => {
    expect(isGuessGameAvailable(game, cars)).toBe(available);
  });
});
