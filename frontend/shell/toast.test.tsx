import { act, render, renderHook, screen, waitFor } from '@testing-library/react';
import { createRef } from 'react';
import { afterEach, describe, expect, it } from 'vitest';
import { trackListeners } from './testing/listeners';
import { setShownTheme } from './theme/shownTheme';
import { darkTheme } from './theme/theme';
import { dismissToast, showToast, showToastAfterFrame, ToastHost } from './toast';
import { toastClearance, useToastClearance } from './toastClearance';

/** A header whose box the test moves. */
function header(box: Partial<DOMRect>) {
  const element = document.createElement('header');
  let current = { top: 0, bottom: 0, width: 0, height: 0, ...box };
  element.getBoundingClientRect = () => current as DOMRect;
  const ref = createRef<HTMLElement>() as { current: HTMLElement | null };
  ref.current = element;
  return { ref, move: (next: Partial<DOMRect>) => { current = { ...current, ...next }; } };
}

const toaster = () => document.querySelector<HTMLElement>('[data-sonner-toaster]');

afterEach(() => {
  setShownTheme(null);
});

it('shows both lines of a toast in the text face at size 16', async () => {
  render(<ToastHost />);
  act(() => {
    showToast({ type: 'success', text1: 'Thanks for reporting', text2: 'We review every report.' });
  });
  const title = await screen.findByText('Thanks for reporting');
  const line = screen.getByText('We review every report.');
  expect(line.style.fontSize).toBe('16px');
  expect(line.style.fontFamily).toContain('DMSans-Regular');
  expect(title.closest('[data-sonner-toast]')?.getAttribute('data-type')).toBe('success');
});

it('draws toasts in the palette the window shows', async () => {
  render(<ToastHost />);
  act(() => {
    setShownTheme('dark');
    showToast({ type: 'error', text1: 'Could not save that' });
  });
  const toast = (await screen.findByText('Could not save that')).closest<HTMLElement>('[data-sonner-toast]');
  expect(toaster()?.getAttribute('data-sonner-theme')).toBe('dark');
  const probe = document.createElement('div');
  probe.style.background = darkTheme.card;
  probe.style.color = darkTheme.text;
  expect([toast?.style.backgroundColor, toast?.style.color]).toEqual([probe.style.backgroundColor, probe.style.color]);
});

it('leaves no listener behind once a toast has gone', async () => {
  render(<ToastHost />);
  const listeners = trackListeners();
  const showAndDismiss = async (text: string) => {
    let id: string | number = 0;
    act(() => {
      id = showToast({ type: 'success', text1: text });
    });
    await screen.findByText(text);
    act(() => {
      dismissToast(id);
    });
    await waitFor(() => {
      expect(screen.queryByText(text)).toBeNull();
    });
  };
  // The host renews its own listeners as it draws (one may still be on its way off when the first
  // toast has gone, on a busy machine); only what the toasts leave counts, so the count never grows.
  await showAndDismiss('Saved');
  const host = listeners.live();
  await showAndDismiss('Saved again');
  await showAndDismiss('Saved once more');
  expect(listeners.live()).toBeLessThanOrEqual(host);
  listeners.stop();
});

describe('showToastAfterFrame', () => {
  const frame = () => act(() => new Promise<void>((resolve) => { requestAnimationFrame(() => { setTimeout(resolve, 20); }); }));

  it('shows the toast in a later frame, not in the one that asked for it', async () => {
    render(<ToastHost />);
    act(() => {
      showToastAfterFrame({ text1: 'Next Subject', text2: 'Switched to Physics' });
    });
    expect(screen.queryByText('Next Subject')).toBeNull();
    expect(await screen.findByText('Switched to Physics')).toBeTruthy();
  });

  it('never shows a toast taken down before its frame came', async () => {
    render(<ToastHost />);
    act(() => {
      dismissToast(showToastAfterFrame({ text1: 'Select an Option' }));
      showToastAfterFrame({ text1: 'Submission Failed' });
    });
    await screen.findByText('Submission Failed');
    await frame();
    expect(screen.queryByText('Select an Option')).toBeNull();
  });
});

describe('useToastClearance', () => {
  it('keeps toasts below the lowest header shown, in wide and narrow windows, and at the top once none is', async () => {
    render(<ToastHost />);
    const quizBars = header({ bottom: 118.4, width: 900, height: 118 });
    const hidden = header({ bottom: 0, width: 0, height: 0 });
    const first = renderHook(() => { useToastClearance(quizBars.ref); });
    const second = renderHook(({ active }) => { useToastClearance(hidden.ref, active); }, { initialProps: { active: true } });
    expect(toastClearance()).toBe(118);
    act(() => {
      showToast({ text1: 'Select an Option' });
    });
    await screen.findByText('Select an Option');
    expect(toaster()?.style.getPropertyValue('--offset-top')).toBe('126px');
    // Below 600 wide the toast library reads its own offset.
    expect(toaster()?.style.getPropertyValue('--mobile-offset-top')).toBe('126px');

    second.rerender({ active: false });
    first.unmount();
    expect(toastClearance()).toBe(0);
  });

  it('measures again as the window changes size while any header is left', () => {
    const screenHeader = header({ top: 0, bottom: 64, width: 880, height: 64 });
    const quizBars = header({ top: 0, bottom: 118, width: 880, height: 118 });
    renderHook(() => { useToastClearance(screenHeader.ref); });
    const quiz = renderHook(() => { useToastClearance(quizBars.ref); });
    expect(toastClearance()).toBe(118);
    quiz.unmount();
    expect(toastClearance()).toBe(64);
    // The window narrows and the header wraps onto two lines.
    screenHeader.move({ top: 0, bottom: 96 });
    act(() => {
      window.dispatchEvent(new Event('resize'));
    });
    expect(toastClearance()).toBe(96);
  });

  it('measures again as a toast is shown: a header scrolled away no longer counts', async () => {
    render(<ToastHost />);
    const profile = header({ top: 20, bottom: 80, width: 880, height: 60 });
    renderHook(() => { useToastClearance(profile.ref); });
    expect(toastClearance()).toBe(80);
    profile.move({ top: -200, bottom: -140 });
    act(() => {
      showToast({ text1: 'News and offers on' });
    });
    await screen.findByText('News and offers on');
    expect(toastClearance()).toBe(0);
    profile.move({ top: 10, bottom: 70 });
    act(() => {
      showToast({ text1: 'News and offers off' });
    });
    expect(toastClearance()).toBe(70);
  });
});
