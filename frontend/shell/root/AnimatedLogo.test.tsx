import { act, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { AnimatedLogo } from './AnimatedLogo';
import type { ReducedMotionSource } from '../reducedMotion';

function motionSetting(initially: boolean) {
  let reduced = initially;
  const listeners = new Set<() => void>();
  const source: ReducedMotionSource = {
    isReduced: () => reduced,
    subscribe: (listener) => {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
  const set = (value: boolean) => {
    reduced = value;
    for (const listener of listeners) listener();
  };
  return { source, set };
}

const finished = () => document.querySelector<HTMLElement>('[data-part="finished"]')?.style.opacity;

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'requestAnimationFrame', 'cancelAnimationFrame', 'performance'] });
});
afterEach(() => {
  vi.useRealTimers();
});

it('draws in over three seconds and says it has entered once, at 2.4 seconds', async () => {
  const entered = vi.fn();
  render(<AnimatedLogo size={120} onEntered={entered} reducedMotion={motionSetting(false).source} />);
  expect(screen.getByRole('img', { name: 'Mentorvale UTME' }).style.width).toBe('120px');
  expect(finished()).toBe('0');
  await act(() => vi.advanceTimersByTimeAsync(2399));
  expect(entered).not.toHaveBeenCalled();
  await act(() => vi.advanceTimersByTimeAsync(1));
  expect(entered).toHaveBeenCalledTimes(1);
  await act(() => vi.advanceTimersByTimeAsync(700));
  expect(finished()).toBe('1');
  expect(entered).toHaveBeenCalledTimes(1);
});

it('with reduced motion shows the finished picture and says it has entered at once', () => {
  const entered = vi.fn();
  render(<AnimatedLogo onEntered={entered} reducedMotion={motionSetting(true).source} />);
  expect(finished()).toBe('1');
  expect(entered).toHaveBeenCalledTimes(1);
  expect(document.querySelectorAll('svg')).toHaveLength(1);
});

it('follows the setting when it turns on during the entrance', async () => {
  const entered = vi.fn();
  const setting = motionSetting(false);
  render(<AnimatedLogo onEntered={entered} reducedMotion={setting.source} />);
  await act(() => vi.advanceTimersByTimeAsync(500));
  act(() => { setting.set(true); });
  expect(finished()).toBe('1');
  expect(entered).toHaveBeenCalledTimes(1);
  await act(() => vi.advanceTimersByTimeAsync(3000));
  expect(entered).toHaveBeenCalledTimes(1);
});
