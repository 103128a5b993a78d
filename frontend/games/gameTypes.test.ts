// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { GAME_TYPES, countResult, defaultStats, gameTitle, laterStats, statsFrom, type GameStats } from './gameTypes';

const withSurvival = (played: number, wins: number, bestScore: number): GameStats => ({ ...defaultStats(), survival: { played, wins, bestScore } });

describe('statsFrom', () => {
  it('replaces a game’s record as a whole, reads its numbers as whole numbers, and passes other keys through', () => {
    const stats = statsFrom({ games: { survival: { played: '4', bestScore: 6.7 }, duel: { played: 2, wins: 1 } } });
    expect(stats.survival).toEqual({ played: 4, wins: 0, bestScore: 6 });
    expect(stats[GAME_TYPES.CAR]).toEqual({ played: 0, wins: 0, bestScore: 0 });
    expect(stats.duel).toEqual({ played: 2, wins: 1 });
  });

  it.each([[null], [{}], [{ games: [] }]])('reads %j as the defaults', (reply) => {
    expect(statsFrom(reply)).toEqual(defaultStats());
  });
});

describe('laterStats', () => {
  it.each([
    ['the backend behind this device', withSurvival(5, 2, 9), withSurvival(4, 1, 7), { played: 5, wins: 2, bestScore: 9 }],
    ['the backend ahead (another device)', withSurvival(5, 2, 9), withSurvival(8, 3, 12), { played: 8, wins: 3, bestScore: 12 }],
    ['each field on its own', withSurvival(5, 0, 12), withSurvival(6, 1, 9), { played: 6, wins: 1, bestScore: 12 }],
    ['nothing known yet', null, withSurvival(1, 0, 2), { played: 1, wins: 0, bestScore: 2 }],
  ])('keeps the larger of each count: %s', (_, known, fetched, survival) => {
    expect(laterStats(known, fetched).survival).toEqual(survival);
  });
});

describe('countResult', () => {
  it.each([
    ['a round that beat the best', { gameType: 'survival', score: 9, totalQuestions: 10, won: true }, { played: 4, wins: 2, bestScore: 9 }],
    ['a round below the best', { gameType: 'survival', score: 2, totalQuestions: 3, won: false }, { played: 4, wins: 1, bestScore: 7 }],
  ])('counts %s', (_, result, survival) => {
    expect(countResult(withSurvival(3, 1, 7), result).survival).toEqual(survival);
  });

  it('leaves the statistics alone for a game it does not know', () => {
    const stats = withSurvival(3, 1, 7);
    expect(countResult(stats, { gameType: 'quiz-race', score: 1, totalQuestions: 1, won: true })).toBe(stats);
  });

  it.each([
    ['millionaire', 'Brain Ladder'], ['country-guess', 'Guess the Country'], ['car-guess', 'Guess the Car'], ['beat-the-clock', 'Beat the Clock'], ['survival', 'Survival'], ['quiz-race', 'quiz-race'],
  ])('titles %s as %s', (id, title) => {
    expect(gameTitle(id)).toBe(title);
  });
});
