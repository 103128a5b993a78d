// The texts and choices of the leaderboard screen, kept apart from its layout.
import { plural } from '../../shell/words';
import {
  isOwnEntry,
  LEADERBOARD_PERIODS,
  type LeaderboardEntry,
  type LeaderboardPeriod,
  type LeaderboardResult,
  type LeaderboardSort,
  MIN_QUIZZES_FOR_RANKING,
} from './leaderboardService';

/** Rows ranked this high are near enough the top that the own row needs no pinned copy. */
export const PINNED_ABOVE_RANK = 20;

export const MEDAL_COLOURS: Readonly<Record<number, string>> = { 1: '#F59E0B', 2: '#94A3B8', 3: '#B45309' };

export const periodWords = (period: LeaderboardPeriod): string => LEADERBOARD_PERIODS.find((item) => item.key === period)?.words ?? '';

export const subtitleOf = (view: LeaderboardSort): string => (view === 'points' ? 'Points for right answers and duels won' : 'Ranked by average quiz score');

/** The ranked count to name: a count of 0 reads as the rows shown. */
export const rankedCount = (board: LeaderboardResult): number => board.rankedStudents || board.entries.length;

export const rowKey = (entry: LeaderboardEntry, position: number): string =>
  entry.userId !== null ? String(entry.userId) : `rank-${String(entry.rank)}-${String(position)}`;

export const entryIsOwn = (board: LeaderboardResult, entry: LeaderboardEntry): boolean => isOwnEntry(entry, board.currentUser);

export function metaLine(entry: LeaderboardEntry, view: LeaderboardSort): string {
  const parts = [plural(entry.quizzesTaken, 'quiz', 'quizzes')];
  if (view === 'points' && entry.quizzesTaken > 0) parts.push(`${String(entry.averageScore)}% avg`);
  if (entry.duelWins > 0) parts.push(plural(entry.duelWins, 'duel won', 'duels won'));
  return parts.join(' · ');
}

export interface OwnBox {
  title: string;
  text: string;
  rules: string | null;
}

export function ownBox(board: LeaderboardResult, period: LeaderboardPeriod): OwnBox {
  const view = board.sort;
  const words = periodWords(period);
  const own = board.currentUser;
  const rules =
    view === 'points' && board.points
      ? `${String(board.points.perCorrectAnswer)} point for every right answer in a quiz, ${String(board.points.perDuelWin)} for every duel you win.`
      : null;
  if (!own) {
    return view === 'points'
      ? { title: `You're not on the board ${words} yet`, text: 'Finish a practice or mock exam and your points count straight away.', rules }
      : { title: `Finish ${String(MIN_QUIZZES_FOR_RANKING)} quizzes to get an average ranking`, text: 'One lucky score cannot top this board: it needs a steady average.', rules };
  }
  const title = own.rank === null ? `You're on the board ${words}` : `You're #${String(own.rank)} of ${String(rankedCount(board))} ${words}`;
  if (view === 'average') return { title, text: `${String(own.averageScore)}% average over ${plural(own.quizzesTaken, 'quiz', 'quizzes')}`, rules };
  const counts = [plural(own.points, 'point'), plural(own.correctAnswers, 'right answer')];
  if (own.duelWins > 0) counts.push(plural(own.duelWins, 'duel won', 'duels won'));
  return { title, text: counts.join(' · '), rules };
}

export interface EmptyText {
  title: string;
  text: string;
  /** The load failed: the student is offered another try rather than a quiz. */
  failed?: boolean;
}

/** What stands in for the rows when there are none; null when there are rows to show. */
export function emptyText(board: LeaderboardResult, period: LeaderboardPeriod): EmptyText | null {
  if (board.available) {
    if (board.entries.length > 0) return null;
    return {
      title: 'No rankings yet',
      text:
        board.sort === 'points'
          ? `Nobody has finished a quiz ${periodWords(period)} yet. Finish one and you're on the board.`
          : `Students need at least ${String(MIN_QUIZZES_FOR_RANKING)} completed quizzes to appear here. Be the first!`,
    };
  }
  switch (board.reason) {
    case 'not_implemented':
      return {
        title: 'Leaderboards are coming soon',
        text: 'Keep practising — your scores are being recorded and will count towards the rankings as soon as this goes live.',
      };
    case 'unauthorized':
      return { title: 'Sign in to see rankings', text: 'The leaderboard is only available to signed-in students.' };
    default:
      return { title: "Couldn't load the leaderboard", text: 'Check your connection and pull down to try again.', failed: true };
  }
}

/** The own row to pin under the list: when the list does not already show it near the top. */
export function pinnedRow(board: LeaderboardResult): LeaderboardEntry | null {
  const own = board.currentUser;
  if (!board.available || !own) return null;
  const nearTop = board.entries.some((entry) => entryIsOwn(board, entry) && entry.rank !== null && entry.rank <= PINNED_ABOVE_RANK);
  return nearTop ? null : own;
}
