import 'fake-indexeddb/auto';
import { act, render, screen } from '@testing-library/react';
import { expect, it, vi } from 'vitest';
import { App } from './App';
import { PLATFORM_SPLASH_ID } from '../shell/root/platformSplash';
import { flushIo } from '../shell/testing/clock';

it('draws nothing until the faces load, then the splash, and lets the page splash go', async () => {
  document.body.insertAdjacentHTML('beforeend', `<div id="${PLATFORM_SPLASH_ID}"></div>`);
  let loaded: () => void = () => undefined;
  const fonts = () => new Promise<void>((resolve) => { loaded = resolve; });
  const { container } = render(<App fonts={fonts} />);
  expect(container.innerHTML).toBe('');
  expect(document.getElementById(PLATFORM_SPLASH_ID)).not.toBeNull();
  await act(async () => {
    loaded();
    await Promise.resolve();
  });
  expect(await screen.findByRole('img', { name: 'Mentorvale UTME' })).toBeTruthy();
  expect(document.getElementById(PLATFORM_SPLASH_ID)).toBeNull();
  // The providers' start-up reads finish before the page goes away.
  await act(() => flushIo());
});

it('starts with the system faces when the faces fail to load', async () => {
  const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  const failure = new Error('no font files');
  render(<App fonts={() => Promise.reject(failure)} />);
  expect(await screen.findByText('Mentorvale UTME 2027')).toBeTruthy();
  expect(warn).toHaveBeenCalledWith('[App] Fonts failed to load, falling back to system fonts:', failure);
  await act(() => flushIo());
});
