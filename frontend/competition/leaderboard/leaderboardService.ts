import { isRecord, type JsonRecord, numberOrZero } from '../../shell/json';
import { sameId } from '../../shell/ids';
import { apiClient, errorStatus } from '../../shell/session/apiClient';

export type LeaderboardSort = 'points' | 'average';
export type LeaderboardPeriod = 'week' | 'month' | 'all';

export const LEADERBOARD_SORTS: readonly { key: LeaderboardSort; label: string }[] = [
  { key: 'points', label: 'Points' },
  { key: 'average', label: 'Best average' },
];

export const LEADERBOARD_PERIODS: readonly { key: LeaderboardPeriod; label: string; words: string }[] = [
  { key: 'week', label: 'This Week', words: 'this week' },
  { key: 'month', label: 'This Month', words: 'this month' },
  { key: 'all', label: 'All Time', words: 'of all time' },
];

/** Completed quizzes a student needs before the average board ranks them (the backend applies it). */
export const MIN_QUIZZES_FOR_RANKING = 3;

export interface LeaderboardEntry {
  /** Null only on the student's own row when the reply gave it no rank and the list does not hold it. */
  rank: number | null;
  userId: string | number | null;
  name: string;
  avatarUrl: string | null;
  averageScore: number;
  quizzesTaken: number;
  points: number;
  correctAnswers: number;
  duelWins: number;
  isCurrentUser: boolean;
}

export interface PointRules {
  perCorrectAnswer: number;
  perDuelWin: number;
}

export type LeaderboardFailure = 'not_implemented' | 'unauthorized' | 'error';

export interface LeaderboardResult {
  available: boolean;
  sort: LeaderboardSort;
  rankedStudents: number;
  points: PointRules | null;
  entries: LeaderboardEntry[];
  currentUser: LeaderboardEntry | null;
  reason?: LeaderboardFailure;
}

const first = (row: JsonRecord, keys: readonly string[]): unknown => {
  for (const key of keys) {
    if (row[key] !== undefined && row[key] !== null) return row[key];
  }
  return undefined;
};

const textOf = (value: unknown): string | null => (typeof value === 'string' && value !== '' ? value : null);

const idOf = (value: unknown): string | number | null =>
  typeof value === 'number' && Number.isFinite(value) ? value : typeof value === 'string' && value !== '' ? value : null;

/** One reply row as the screen reads it; `position` is its place in the list, from 0. */
export function normaliseEntry(value: unknown, position: number): LeaderboardEntry {
  const row = isRecord(value) ? value : {};
  const rank = row.rank !== undefined && row.rank !== null ? numberOrZero(row.rank) : position + 1;
  return {
    rank,
    userId: idOf(first(row, ['userId', 'id', '_id'])),
    name: textOf(first(row, ['name', 'fullName', 'username'])) ?? 'Anonymous',
    avatarUrl: textOf(first(row, ['avatarUrl', 'avatar'])),
    averageScore: Math.round(numberOrZero(first(row, ['averageScore', 'avgScore', 'score'])) * 10) / 10,
    quizzesTaken: numberOrZero(first(row, ['quizzesTaken', 'totalQuizzes'])),
    points: numberOrZero(row.points),
    correctAnswers: numberOrZero(row.correctAnswers),
    duelWins: numberOrZero(row.duelWins),
    isCurrentUser: row.isCurrentUser === true || row.isMe === true,
  };
}

function pointRules(value: unknown): PointRules | null {
  if (!isRecord(value)) return null;
  if (value.perCorrectAnswer === undefined && value.perDuelWin === undefined) return null;
  return { perCorrectAnswer: numberOrZero(value.perCorrectAnswer), perDuelWin: numberOrZero(value.perDuelWin) };
}

/** Whether a list row is the student's: marked so, or carrying the own row's id. */
export function isOwnEntry(entry: LeaderboardEntry, own: LeaderboardEntry | null): boolean {
  return entry.isCurrentUser || (own !== null && own.userId !== null && sameId(entry.userId, own.userId));
}

/** A reply body, a bare list of rows or an object holding them, as one board. */
export function normaliseBoard(data: unknown): LeaderboardResult {
  const body: unknown = data ?? {};
  const record = isRecord(body) ? body : {};
  const rows = Array.isArray(body) ? body : first(record, ['entries', 'data', 'leaderboard']);
  const entries = (Array.isArray(rows) ? (rows as unknown[]) : []).map((row, position) => normaliseEntry(row, position));
  const own = first(record, ['currentUser', 'me']);
  let currentUser: LeaderboardEntry | null;
  if (isRecord(own)) {
    const row = normaliseEntry(own, 0);
    // A row without a rank takes the one the list gives the same student; never a made-up first place.
    const listed = own.rank === undefined || own.rank === null ? entries.find((entry) => isOwnEntry(entry, row)) : undefined;
    currentUser = { ...row, rank: own.rank === undefined || own.rank === null ? (listed?.rank ?? null) : row.rank, isCurrentUser: true };
  } else {
    currentUser = entries.find((entry) => entry.isCurrentUser) ?? null;
  }
  const ranked = record.rankedStudents;
  return {
    available: true,
    sort: record.sort === 'points' ? 'points' : 'average',
    rankedStudents: ranked !== undefined && ranked !== null ? numberOrZero(ranked) : entries.length,
    points: pointRules(record.points),
    entries,
    currentUser,
  };
}

// Keeps the order asked for, so the screen's subtitle still matches the chip that is on.
function failure(error: unknown, sort: LeaderboardSort): LeaderboardResult {
  const status = errorStatus(error);
  const reason: LeaderboardFailure = status === 404 ? 'not_implemented' : status === 401 ? 'unauthorized' : 'error';
  return { available: false, sort, rankedStudents: 0, points: null, entries: [], currentUser: null, reason };
}

export interface LeaderboardOptions {
  limit?: number;
  sort?: LeaderboardSort;
}

export const leaderboardService = {
  /** One board; never fails: a failure comes back as a board that is not available. */
  async getLeaderboard(period: LeaderboardPeriod = 'week', { limit = 50, sort = 'points' }: LeaderboardOptions = {}): Promise<LeaderboardResult> {
    try {
      const response = await apiClient.get('/leaderboard', { period, limit, sort });
      return normaliseBoard(response.data);
    } catch (error) {
      return failure(error, sort);
    }
  },
};
