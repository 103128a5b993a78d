import { act, render, screen } from '@testing-library/react';
import { useImperativeHandle } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { MascotProps } from '../../shell/mascot/Mascot';
import { ScoreReactionCard } from './ScoreReactionCard';

const moves = vi.hoisted(() => [] as string[]);
vi.mock('../../shell/mascot/Mascot', () => ({
  Mascot: ({ mood, ref }: MascotProps) => {
    useImperativeHandle(ref, () => ({
      celebrate: () => moves.push('celebrate'),
      cheer: () => moves.push('cheer'),
      encourage: () => moves.push('encourage'),
    }));
    return <span data-mood={mood} />;
  },
}));

beforeEach(() => {
  vi.useFakeTimers();
  moves.length = 0;
});
afterEach(() => {
  vi.useRealTimers();
});

describe('ScoreReactionCard', () => {
  it.each([
    [17, 20, 'celebrating', 'That was excellent.', '17 of 20. You have this one.', ['cheer']],
    [2, 3, 'happy', 'Halfway there.', '2 of 3. The rest is practice, not ability.', ['encourage']],
    [0, 0, 'encouraging', 'This one was hard.', "0 of 0. That is worth knowing now rather than in April — let's go through what went wrong.", []],
  ])('%i of %i: the %s mascot, its words, and its move 260 ms in', (correct, total, mood, title, line, expected) => {
    render(<ScoreReactionCard correct={correct} total={total} subjectName="Biology" />);
    expect(document.querySelector('[data-mood]')?.getAttribute('data-mood')).toBe(mood);
    expect(screen.getByRole('heading').textContent).toBe(title);
    expect(screen.getByText(line)).toBeTruthy();
    expect(screen.getByText('Biology')).toBeTruthy();
    act(() => { vi.advanceTimersByTime(259); });
    expect(moves).toEqual([]);
    act(() => { vi.advanceTimersByTime(1); });
    expect(moves).toEqual(expected);
  });

  it('makes no move when it goes before 260 ms', () => {
    const card = render(<ScoreReactionCard correct={20} total={20} />);
    act(() => { vi.advanceTimersByTime(200); });
    card.unmount();
    vi.advanceTimersByTime(1000);
    expect(moves).toEqual([]);
  });
});
