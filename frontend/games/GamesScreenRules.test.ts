// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { chosenSubject, guessCardLines, guessStat, ladderAvailability, ladderStat, onlineText, revisionCardLabel, revisionStat, storedSubjectId } from './GamesScreenRules';
import { defaultStats, type GameStats } from './gameTypes';

const SUBJECTS = [{ id: 1, name: 'English' }, { id: 2, name: 'Biology' }, { id: 3, name: 'Physics' }];

describe('chosenSubject', () => {
  it.each([
    ['the route’s subject over the stored one', 3, 2, 3],
    ['the route’s subject given as text', '2', undefined, 2],
    ['the first subject for a route subject not in the list, even with a stored one that is', 9, 2, 1],
    ['the stored subject without a route subject', undefined, 2, 2],
    ['the first subject for a stored one not in the list', undefined, 9, 1],
    ['the first subject with nothing given', undefined, undefined, 1],
  ])('%s', (_, current, stored, id) => {
    expect(chosenSubject(SUBJECTS, current, stored)?.id).toBe(id);
  });

  it('selects nothing from an empty list', () => {
    expect(chosenSubject([], 2, 2)).toBeUndefined();
  });

  it.each([['12', 12], ['', undefined], [null, undefined], ['maths', undefined]])('reads the stored %j as %j', (text, id) => {
    expect(storedSubjectId(text)).toBe(id);
  });
});

function stats(patch: Partial<Record<keyof GameStats, { played: number; wins: number; bestScore: number }>>): GameStats {
  return { ...defaultStats(), ...patch };
}

describe('stat lines', () => {
  it.each([
    ['before the statistics', null, 'beat-the-clock', ' '],
    ['never played', stats({}), 'survival', 'Not played yet'],
    ['played with a best of 0', stats({ 'beat-the-clock': { played: 3, wins: 0, bestScore: 0 } }), 'beat-the-clock', 'Best 0 right'],
    ['Beat the Clock', stats({ 'beat-the-clock': { played: 5, wins: 2, bestScore: 14 } }), 'beat-the-clock', 'Best 14 right'],
    ['Survival', stats({ survival: { played: 5, wins: 2, bestScore: 6 } }), 'survival', 'Best 6 in a row'],
  ] as const)('revision, %s', (_, given, type, line) => {
    expect(revisionStat(given, type)).toBe(line);
  });

  it.each([
    [null, null], [stats({}), null], [stats({ millionaire: { played: 2, wins: 1, bestScore: 10 } }), '1 win'], [stats({ millionaire: { played: 9, wins: 3, bestScore: 10 } }), '3 wins'],
  ])('Brain Ladder %#', (given, line) => {
    expect(ladderStat(given)).toBe(line);
  });

  it.each([
    [null, '197 countries'],
    [stats({}), '197 countries'],
    [stats({ 'country-guess': { played: 1, wins: 0, bestScore: 850 } }), '\u{1F3C6} 850'],
    [stats({ 'country-guess': { played: 1, wins: 0, bestScore: 1250 } }), '\u{1F3C6} 1,250'],
  ])('guess %#', (given, line) => {
    expect(guessStat(given, 'country-guess', '197 countries')).toBe(line);
  });

  it.each([
    ['a game with its pictures keeps its lines', true, { line: 'From Camry to Bugatti', stat: '114 cars' }],
    ['a game without its pictures says so, with no count', false, { line: "Car pictures aren't included in this app.", stat: 'Try Guess the Country instead.' }],
  ])('guess card: %s', (_, available, lines) => {
    expect(guessCardLines(available, 'From Camry to Bugatti', '114 cars')).toEqual(lines);
  });

  it.each([[0, '0 students online'], [1, '1 student online'], [12, '12 students online']])('online %i', (online, text) => {
    expect(onlineText(online)).toBe(text);
  });

  it.each([
    ['Biology', 'Survival, Biology. Keep going until you miss one.'],
    [undefined, 'Survival. Keep going until you miss one.'],
  ])('revision card label with %s', (subject, label) => {
    expect(revisionCardLabel('Survival', subject, 'Keep going until you miss one.')).toBe(label);
  });

  it.each([
    [{ ok: true, count: 1 } as const, 'available'],
    [{ ok: true, count: 0 } as const, 'unavailable'],
    [{ ok: false } as const, 'available'],
  ])('Brain Ladder probe %j', (probe, availability) => {
    expect(ladderAvailability(probe)).toBe(availability);
  });
});
