// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { emptyText, metaLine, ownBox, pinnedRow, rowKey } from './leaderboardRules';
import { type LeaderboardEntry, type LeaderboardResult, normaliseEntry } from './leaderboardService';

const entry = (fields: Partial<LeaderboardEntry> = {}): LeaderboardEntry => ({ ...normaliseEntry({}, 0), ...fields });
const board = (fields: Partial<LeaderboardResult> = {}): LeaderboardResult => ({
  available: true,
  sort: 'points',
  rankedStudents: 50,
  points: null,
  entries: [entry({ rank: 1, userId: 'a' })],
  currentUser: null,
  ...fields,
});
const fifty = (ownRank: number, mark: 'flag' | 'id') =>
  Array.from({ length: 50 }, (_v, position) =>
    entry({ rank: position + 1, userId: position + 1 === ownRank ? 'me' : `u${String(position)}`, isCurrentUser: mark === 'flag' && position + 1 === ownRank }),
  );

describe('the pinned own row', () => {
  const me = entry({ rank: 35, userId: 'me', isCurrentUser: true });
  it.each<[string, Partial<LeaderboardResult>, boolean]>([
    ['ranked 35th of 50 rows', { entries: fifty(35, 'flag'), currentUser: me }, true],
    ['ranked 20th', { entries: fifty(20, 'flag'), currentUser: { ...me, rank: 20 } }, false],
    ['ranked 20th, known only by id in the list', { entries: fifty(20, 'id'), currentUser: { ...me, rank: 20 } }, false],
    ['an own row not among the rows', { entries: fifty(0, 'flag'), currentUser: { ...me, rank: 60 } }, true],
    ['no own row', { entries: fifty(0, 'flag') }, false],
    ['a board that did not load', { available: false, currentUser: me }, false],
  ])('%s', (_name, fields, pinned) => {
    expect(pinnedRow(board(fields)) !== null).toBe(pinned);
  });
});

describe('the student box', () => {
  const own = entry({ rank: 4, points: 1, correctAnswers: 1, averageScore: 72.5, quizzesTaken: 1, isCurrentUser: true });
  it.each<[string, Partial<LeaderboardResult>, string, string]>([
    ['points, singulars', { currentUser: own, rankedStudents: 41 }, "You're #4 of 41 this week", '1 point · 1 right answer'],
    ['points with duel wins', { currentUser: { ...own, points: 25, correctAnswers: 15, duelWins: 2 } }, "You're #4 of 50 this week", '25 points · 15 right answers · 2 duels won'],
    ['points, one duel won', { currentUser: { ...own, duelWins: 1 } }, "You're #4 of 50 this week", '1 point · 1 right answer · 1 duel won'],
    ['a ranked count of 0 names the rows', { currentUser: own, rankedStudents: 0 }, "You're #4 of 1 this week", '1 point · 1 right answer'],
    ['an own row without a rank', { currentUser: { ...own, rank: null } }, "You're on the board this week", '1 point · 1 right answer'],
    ['average', { sort: 'average', currentUser: { ...own, quizzesTaken: 3 } }, "You're #4 of 50 this week", '72.5% average over 3 quizzes'],
    ['average, one quiz', { sort: 'average', currentUser: own }, "You're #4 of 50 this week", '72.5% average over 1 quiz'],
    ['points, not on the board', {}, "You're not on the board this week yet", 'Finish a practice or mock exam and your points count straight away.'],
    ['average, not ranked', { sort: 'average' }, 'Finish 3 quizzes to get an average ranking', 'One lucky score cannot top this board: it needs a steady average.'],
  ])('%s', (_name, fields, title, text) => {
    expect(ownBox(board(fields), 'week')).toMatchObject({ title, text });
  });

  it('names the point rules in the points view only', () => {
    const points = { perCorrectAnswer: 1, perDuelWin: 5 };
    expect(ownBox(board({ points }), 'all').rules).toBe('1 point for every right answer in a quiz, 5 for every duel you win.');
    expect(ownBox(board({ points, sort: 'average' }), 'all').rules).toBeNull();
    expect(ownBox(board({ currentUser: entry({ rank: 2 }) }), 'all').title).toBe("You're #2 of 50 of all time");
  });
});

describe('the texts instead of rows', () => {
  it.each<[string, Partial<LeaderboardResult>, string | null, string | undefined]>([
    ['rows to show', {}, null, undefined],
    ['empty, points', { entries: [] }, 'No rankings yet', "Nobody has finished a quiz this month yet. Finish one and you're on the board."],
    ['empty, average', { entries: [], sort: 'average' }, 'No rankings yet', 'Students need at least 3 completed quizzes to appear here. Be the first!'],
    ['no endpoint', { available: false, reason: 'not_implemented' }, 'Leaderboards are coming soon', undefined],
    ['signed out', { available: false, reason: 'unauthorized' }, 'Sign in to see rankings', 'The leaderboard is only available to signed-in students.'],
    ['failed', { available: false, reason: 'error' }, "Couldn't load the leaderboard", 'Check your connection and pull down to try again.'],
  ])('%s', (_name, fields, title, text) => {
    const shown = emptyText(board(fields), 'month');
    expect(shown?.title ?? null).toBe(title);
    if (text) expect(shown?.text).toBe(text);
  });
});

describe('a row', () => {
  it.each<[Partial<LeaderboardEntry>, 'points' | 'average', string]>([
    [{ quizzesTaken: 1, averageScore: 80 }, 'points', '1 quiz · 80% avg'],
    [{ quizzesTaken: 0, duelWins: 1 }, 'points', '0 quizzes · 1 duel won'],
    [{ quizzesTaken: 4, averageScore: 72.5, duelWins: 3 }, 'average', '4 quizzes · 3 duels won'],
  ])('meta line of %j in the %s view', (fields, view, line) => {
    expect(metaLine(entry(fields), view)).toBe(line);
  });

  it('is told apart by its id, else by rank and place', () => {
    expect([rowKey(entry({ userId: 7 }), 0), rowKey(entry({ rank: 2 }), 5)]).toEqual(['7', 'rank-2-5']);
  });
});
