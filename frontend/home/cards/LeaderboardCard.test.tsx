import { act, fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { normaliseBoard } from '../../competition/leaderboard/leaderboardService';
import { flushIo } from '../../shell/testing/clock';
import { LEADERBOARD_GENERAL, leaderboardCardText } from './homeCardRules';
import { LeaderboardCard } from './LeaderboardCard';

const row = (rank: number | null, name: string, points: number, more: Record<string, unknown> = {}) => ({ rank, userId: `u${name}`, name, points, ...more });

describe('leaderboardCardText', () => {
  it.each<[string, unknown, string]>([
    ['the student ranked', { sort: 'points', rankedStudents: 1240, entries: [row(1, 'Bola', 310)], currentUser: row(12, 'Ada', 1) }, "You're #12 of 1,240 this week · 1 point"],
    ['the student on the board without a rank', { sort: 'points', rankedStudents: 40, entries: [row(1, 'Bola', 310)], currentUser: row(null, 'Ada', 25) }, "You're on the board this week · 25 points"],
    ['another student leading', { sort: 'points', rankedStudents: 40, entries: [row(1, 'Bola', 1310)] }, 'Bola leads this week with 1,310 points. Practise to climb.'],
    ['a board sorted by average', { sort: 'average', rankedStudents: 40, entries: [row(1, 'Bola', 310)], currentUser: row(3, 'Ada', 25) }, LEADERBOARD_GENERAL],
    ['an empty board', { sort: 'points', rankedStudents: 0, entries: [] }, LEADERBOARD_GENERAL],
  ])('%s', (_case, reply, text) => {
    expect(leaderboardCardText(normaliseBoard(reply))).toBe(text);
  });

  it('a board that did not load shows the general text', () => {
    expect(leaderboardCardText({ ...normaliseBoard({ sort: 'points', entries: [row(1, 'Bola', 9)] }), available: false })).toBe(LEADERBOARD_GENERAL);
    expect(leaderboardCardText(null)).toBe(LEADERBOARD_GENERAL);
  });
});

describe('LeaderboardCard', () => {
  it('asks for this week by points, reloads on each refresh and opens the leaderboard', async () => {
    const getLeaderboard = vi.fn(() => Promise.resolve(normaliseBoard({ sort: 'points', rankedStudents: 8, entries: [row(1, 'Bola', 40)], currentUser: row(4, 'Ada', 12) })));
    const navigation = { navigate: vi.fn() };
    const view = render(<LeaderboardCard navigation={navigation} refreshKey={0} service={{ getLeaderboard }} />);
    await act(() => flushIo());
    expect(getLeaderboard).toHaveBeenCalledWith('week', { limit: 1, sort: 'points' });
    view.rerender(<LeaderboardCard navigation={navigation} refreshKey={1} service={{ getLeaderboard }} />);
    await act(() => flushIo());
    expect(getLeaderboard).toHaveBeenCalledTimes(2);
    fireEvent.click(screen.getByRole('button', { name: "Leaderboard. You're #4 of 8 this week · 12 points" }));
    expect(navigation.navigate).toHaveBeenCalledWith('Leaderboard');
  });

  it('keeps the standing it showed when a reload fails', async () => {
    const standing = normaliseBoard({ sort: 'points', rankedStudents: 8, entries: [row(1, 'Bola', 40)], currentUser: row(4, 'Ada', 12) });
    const failed = { ...normaliseBoard({}), available: false, reason: 'error' as const };
    const getLeaderboard = vi.fn().mockResolvedValueOnce(standing).mockResolvedValueOnce(failed);
    const navigation = { navigate: vi.fn() };
    const view = render(<LeaderboardCard navigation={navigation} refreshKey={0} service={{ getLeaderboard }} />);
    await act(() => flushIo());
    view.rerender(<LeaderboardCard navigation={navigation} refreshKey={1} service={{ getLeaderboard }} />);
    await act(() => flushIo());
    expect(getLeaderboard).toHaveBeenCalledTimes(2);
    expect(screen.getByRole('button', { name: "Leaderboard. You're #4 of 8 this week · 12 points" })).toBeTruthy();
  });
});
