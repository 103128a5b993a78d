import { fireEvent, render, screen } from '@testing-library/react';
import { beforeEach, expect, it, vi } from 'vitest';
import { ErrorBoundary, FALLBACK_TEXT } from './ErrorBoundary';

const failing = { on: false };

function Fragile() {
  if (failing.on) throw new Error('draw failed');
  return <p>all well</p>;
}

const light = { isDark: () => false, subscribe: () => () => undefined };

beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
});

function setup() {
  failing.on = true;
  const report = vi.fn<(error: unknown, trail: string | null) => void>();
  const reload = vi.fn();
  render(
    <ErrorBoundary report={report} reload={reload} colorScheme={light}>
      <Fragile />
    </ErrorBoundary>,
  );
  return { report, reload };
}

it('shows the fallback for a drawing failure and reports it with the component trail', () => {
  const { report } = setup();
  expect(screen.getByRole('heading', { name: 'Something went wrong' })).toBeTruthy();
  expect(screen.getByText(FALLBACK_TEXT)).toBeTruthy();
  expect(report).toHaveBeenCalledTimes(1);
  const [error, trail] = report.mock.calls[0] ?? [];
  expect((error as Error).message).toBe('draw failed');
  expect(trail).toContain('Fragile');
});

it('"Try again" draws the tree again the first time', () => {
  const { reload } = setup();
  failing.on = false;
  fireEvent.click(screen.getByRole('button', { name: 'Try again' }));
  expect(screen.getByText('all well')).toBeTruthy();
  expect(reload).not.toHaveBeenCalled();
});

it('reloads on the second "Try again"', () => {
  const { reload } = setup();
  fireEvent.click(screen.getByRole('button', { name: 'Try again' }));
  expect(screen.getByRole('button', { name: 'Try again' })).toBeTruthy();
  fireEvent.click(screen.getByRole('button', { name: 'Try again' }));
  expect(reload).toHaveBeenCalledTimes(1);
});

it('draws the fallback in the dark palette when the system is dark', () => {
  failing.on = true;
  render(
    <ErrorBoundary report={vi.fn()} colorScheme={{ isDark: () => true, subscribe: () => () => undefined }}>
      <Fragile />
    </ErrorBoundary>,
  );
  expect(screen.getByRole('alert').style.background).toBe('rgb(11, 18, 32)');
});
