import { act, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ConfettiBurst } from './ConfettiBurst';

/** A random source that counts up, so each burst draws new pieces. */
function countingRandom() {
  let n = 0;
  return () => {
    n += 1;
    return (n * 0.137) % 1;
  };
}

const pieces = () => [...(screen.queryByTestId('confetti')?.firstElementChild?.children ?? [])] as HTMLElement[];
function frames(ms: number): void {
  act(() => {
    vi.advanceTimersByTime(ms);
  });
}

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['requestAnimationFrame', 'cancelAnimationFrame', 'performance', 'Date'] });
});
afterEach(() => {
  vi.useRealTimers();
});

describe('ConfettiBurst', () => {
  it('draws nothing while the counter is 0', () => {
    const { container } = render(<ConfettiBurst />);
    frames(100);
    expect(container.innerHTML).toBe('');
  });

  it('fires one burst per change of the counter, each with new pieces, and clears at 0', () => {
    const random = countingRandom();
    const { rerender, container } = render(<ConfettiBurst fire={1} count={7} random={random} />);
    frames(20);
    expect(pieces().map((piece) => piece.style.background)).toEqual([
      'rgb(245, 158, 11)', 'rgb(16, 185, 129)', 'rgb(59, 130, 246)', 'rgb(239, 68, 68)',
      'rgb(168, 85, 247)', 'rgb(236, 72, 153)', 'rgb(250, 204, 21)',
    ]);
    const first = pieces().map((piece) => piece.style.width);

    rerender(<ConfettiBurst fire={2} count={7} random={random} />);
    frames(20);
    expect(pieces()).toHaveLength(7);
    expect(pieces().map((piece) => piece.style.width)).not.toEqual(first);

    rerender(<ConfettiBurst fire={0} count={7} random={random} />);
    expect(container.innerHTML).toBe('');
  });

  it('moves every piece from the origin and lets them vanish when the burst is over', () => {
    render(<ConfettiBurst fire={1} count={3} origin={{ x: '50%', y: '28%' }} random={() => 0} />);
    frames(16);
    const anchor = screen.getByTestId('confetti').firstElementChild as HTMLElement;
    expect([anchor.style.left, anchor.style.top]).toEqual(['50%', '28%']);
    expect(pieces()[0]?.style.transform).toBe('translate(0.0px, 0.0px) rotate(0.0deg)');
    frames(650);
    expect(pieces()[0]?.style.transform).not.toBe('translate(0.0px, 0.0px) rotate(0.0deg)');
    expect(pieces()[0]?.style.opacity).toBe('1');
    frames(700);
    expect(pieces()).toHaveLength(0);
    expect(screen.getByTestId('confetti').style.pointerEvents).toBe('none');
  });
});
