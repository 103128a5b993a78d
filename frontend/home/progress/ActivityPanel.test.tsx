import { act, render, screen } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { ActivityPanel } from './ActivityPanel';

interface Pending {
  resolve: (reply: unknown) => void;
  reject: (error: unknown) => void;
}

/** A load whose replies the test hands out, one per call, in any order. */
function scriptedLoad() {
  const calls: Pending[] = [];
  const load = vi.fn(
    () =>
      new Promise<unknown>((resolve, reject) => {
        calls.push({ resolve, reject });
      }),
  );
  const call = (at: number): Pending => {
    const pending = calls[at];
    if (!pending) throw new Error(`no load number ${String(at)}`);
    return pending;
  };
  return { load, call };
}

const reply = (current: number, minutes = [12, 2, 0, 0, 0, 0, 0]) => ({
  streak: { current, best: current, studiedToday: current > 0 },
  week: { days: minutes.map((value, at) => ({ date: `2026-01-0${String(at + 5)}`, minutes: value, isFuture: at > 3, isToday: at === 3 })), daysStudied: 2 },
  cbt: { quizzes: 2, questions: 80, averageScore: 61 },
  games: { sessions: 1 },
  recent: [{ kind: 'video', itemId: 'v1', day: '2026-01-06', title: '', progress: 0.25 }],
});

const settle = () => act(() => Promise.resolve());

beforeEach(() => {
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
});

describe('ActivityPanel', () => {
  it('shows a spinner on its first load, then the streak, the week, the tiles and the recent items', async () => {
    const { load, call } = scriptedLoad();
    render(<ActivityPanel refreshKey={0} load={load} />);
    expect(screen.getByRole('progressbar', { name: 'Loading your activity' })).toBeTruthy();
    call(0).resolve(reply(3));
    await settle();
    expect(screen.queryByRole('progressbar')).toBeNull();
    expect(screen.getByText('3-day study streak')).toBeTruthy();
    expect(screen.getByText('Today counted. Your best yet.')).toBeTruthy();
    expect(screen.getByText('14 min · 2 days')).toBeTruthy();
    const week = screen.getByRole('img', { name: /^M: 12 minutes, T: 2 minutes, W: 0 minutes/ });
    const fills = [...week.querySelectorAll<HTMLElement>('[data-bar]')].map((bar) => bar.style.height);
    expect(fills).toEqual(['40%', '8%']);
    expect(screen.getByText('2 quizzes')).toBeTruthy();
    expect(screen.getByText('80 questions · 61% average')).toBeTruthy();
    expect(screen.getByText('Plus 1 game round played.')).toBeTruthy();
    expect(screen.getByText('A video')).toBeTruthy();
    expect(screen.getByText('25%')).toBeTruthy();
  });

  it('reloads when the key changes and keeps what it showed when a reload fails', async () => {
    const { load, call } = scriptedLoad();
    const { rerender } = render(<ActivityPanel refreshKey={1} load={load} />);
    call(0).resolve(reply(3));
    await settle();
    rerender(<ActivityPanel refreshKey={2} load={load} />);
    expect(load).toHaveBeenCalledTimes(2);
    // A reload runs without the spinner over what is shown.
    expect(screen.queryByRole('progressbar')).toBeNull();
    call(1).reject(new TypeError('Failed to fetch'));
    await settle();
    expect(screen.getByText('3-day study streak')).toBeTruthy();
    rerender(<ActivityPanel refreshKey={3} load={load} />);
    call(2).resolve(reply(4));
    await settle();
    expect(screen.getByText('4-day study streak')).toBeTruthy();
  });

  it.each([
    ['a failed first load', (pending: Pending) => { pending.reject(new Error('offline')); }],
    ['a reply whose week is not a list', (pending: Pending) => { pending.resolve({ ...reply(3), week: { days: null } }); }],
  ])('shows nothing after %s', async (_name, answer) => {
    const { load, call } = scriptedLoad();
    const { container } = render(<ActivityPanel refreshKey={0} load={load} />);
    answer(call(0));
    await settle();
    expect(container.innerHTML).toBe('');
  });

  it('drops a reply overtaken by a newer load', async () => {
    const { load, call } = scriptedLoad();
    const { rerender } = render(<ActivityPanel refreshKey={1} load={load} />);
    rerender(<ActivityPanel refreshKey={2} load={load} />);
    call(1).resolve(reply(5));
    await settle();
    call(0).resolve(reply(1));
    await settle();
    expect(screen.getByText('5-day study streak')).toBeTruthy();
    expect(screen.queryByText('1-day study streak')).toBeNull();
  });
});
