import { beforeEach, describe, expect, it, vi } from 'vitest';
import { resetLocalState } from '../../shell/testing/localState';
import { type ScriptedFetch, type ScriptedReply, scriptedFetch } from '../../shell/testing/scriptedFetch';
import { leaderboardService, normaliseBoard, normaliseEntry } from './leaderboardService';

let backend: ScriptedFetch;

beforeEach(async () => {
  await resetLocalState();
  backend = scriptedFetch();
  vi.stubGlobal('fetch', backend.fetch);
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
});

describe('a reply row', () => {
  it.each<[string, Record<string, unknown>, Record<string, unknown>]>([
    [
      'the main names',
      { rank: 4, userId: 'u4', name: 'Ada', avatarUrl: 'a.png', averageScore: 72.46, quizzesTaken: 5, points: 40, correctAnswers: 30, duelWins: 1, isCurrentUser: true },
      { rank: 4, userId: 'u4', name: 'Ada', avatarUrl: 'a.png', averageScore: 72.5, quizzesTaken: 5, points: 40, correctAnswers: 30, duelWins: 1, isCurrentUser: true },
    ],
    [
      'the aliases, numbers sent as texts',
      { _id: 9, fullName: 'Bola', avatar: 'b.png', avgScore: '61.04', totalQuizzes: '3', isMe: true },
      { rank: 3, userId: 9, name: 'Bola', avatarUrl: 'b.png', averageScore: 61, quizzesTaken: 3, points: 0, isCurrentUser: true },
    ],
    ['a later alias when the first is missing', { id: 'x', username: 'chi', score: 55 }, { userId: 'x', name: 'chi', averageScore: 55 }],
    ['nothing at all', {}, { rank: 3, userId: null, name: 'Anonymous', avatarUrl: null, averageScore: 0, quizzesTaken: 0, duelWins: 0, isCurrentUser: false }],
  ])('%s', (_name, row, expected) => {
    expect(normaliseEntry(row, 2)).toMatchObject(expected);
  });
});

describe('a reply body', () => {
  const rows = [{ name: 'A' }, { name: 'B' }, { name: 'C', userId: 'me', isMe: true }];

  it.each<[string, unknown, { sort: string; names: string[]; own: string | null; ranked: number }]>([
    ['a bare list counts as the average board', rows, { sort: 'average', names: ['A', 'B', 'C'], own: 'C', ranked: 3 }],
    ['rows under entries', { entries: rows, sort: 'points', rankedStudents: 41 }, { sort: 'points', names: ['A', 'B', 'C'], own: 'C', ranked: 41 }],
    ['rows under data before leaderboard', { data: [{ name: 'D' }], leaderboard: rows }, { sort: 'average', names: ['D'], own: null, ranked: 1 }],
    ['rows under leaderboard', { leaderboard: rows, me: { name: 'Me', rank: 60 } }, { sort: 'average', names: ['A', 'B', 'C'], own: 'Me', ranked: 3 }],
    ['no body', null, { sort: 'average', names: [], own: null, ranked: 0 }],
  ])('%s', (_name, body, expected) => {
    const board = normaliseBoard(body);
    expect({ sort: board.sort, names: board.entries.map((entry) => entry.name), own: board.currentUser?.name ?? null, ranked: board.rankedStudents }).toEqual(expected);
    expect(board.entries.map((entry) => entry.rank)).toEqual(expected.names.map((_n, position) => position + 1));
  });

  const unmarked = [{ name: 'A' }, { name: 'B' }, { name: 'C', userId: 'me' }];
  it.each<[string, Record<string, unknown>, number | null]>([
    ['its own rank', { userId: 'me', rank: 35 }, 35],
    ['the rank the list gives the same id', { userId: 'me' }, 3],
    ['no rank anywhere, never a made-up first place', { userId: 'elsewhere' }, null],
  ])('the own row takes %s', (_name, currentUser, rank) => {
    expect(normaliseBoard({ entries: unmarked, currentUser }).currentUser).toMatchObject({ rank, isCurrentUser: true });
  });

  it('reads the point rules, or none', () => {
    expect(normaliseBoard({ points: { perCorrectAnswer: 1, perDuelWin: 5 } }).points).toEqual({ perCorrectAnswer: 1, perDuelWin: 5 });
    expect(normaliseBoard({ points: 12 }).points).toBeNull();
  });
});

describe('getLeaderboard', () => {
  it('asks for the period, the limit and the sort, by default this week, 50 rows, points', async () => {
    backend.on('GET', '/leaderboard', { json: { entries: [], sort: 'points' } });
    await leaderboardService.getLeaderboard();
    await leaderboardService.getLeaderboard('all', { limit: 10, sort: 'average' });
    expect(backend.to('GET', '/leaderboard').map((request) => new URLSearchParams(request.query).toString())).toEqual([
      'period=week&limit=50&sort=points',
      'period=all&limit=10&sort=average',
    ]);
  });

  it.each<[ScriptedReply, string]>([
    [{ status: 404, json: { message: 'Not found' } }, 'not_implemented'],
    [{ status: 401, json: { message: 'Sign in' } }, 'unauthorized'],
    [{ status: 500, json: {} }, 'error'],
    [{ networkError: 'offline' }, 'error'],
  ])('a failed board (%j) is not available, reason %s, in the order asked for', async (reply, reason) => {
    backend.on('GET', '/leaderboard', reply);
    await expect(leaderboardService.getLeaderboard()).resolves.toEqual({
      available: false,
      sort: 'points',
      rankedStudents: 0,
      points: null,
      entries: [],
      currentUser: null,
      reason,
    });
  });
});
