import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { PageCall } from '../../shell/widgets/frameBridge';
import { usePageText } from './usePageText';

function mount(readable = true) {
  const injected: PageCall[] = [];
  const view = renderHook(({ canRead }) => usePageText((call) => injected.push(call), canRead), { initialProps: { canRead: readable } });
  return { injected, view, hook: () => view.result.current };
}

/** Settles the promise's state into a readable box. */
function track(promise: Promise<string>) {
  const box: { text?: string } = {};
  void promise.then((text) => {
    box.text = text;
  });
  return box;
}

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

describe('page text for the panel', () => {
  it('asks the page under ids from 1 and answers each request with its own reply, in any order', async () => {
    const { injected, hook } = mount();
    const fourth = track(hook().getPageText(4));
    const fifth = track(hook().getPageText(5));
    expect(injected).toEqual([
      { name: 'mentorvalePageText', args: [4, 1] },
      { name: 'mentorvalePageText', args: [5, 2] },
    ]);
    act(() => {
      hook().answer(2, 'Page five');
      hook().answer(1, 'Page four');
    });
    await vi.advanceTimersByTimeAsync(0);
    expect([fourth.text, fifth.text]).toEqual(['Page four', 'Page five']);
  });

  it('gives up after 4000 ms with the empty text and ignores the late reply', async () => {
    const { hook } = mount();
    const asked = track(hook().getPageText(3));
    await vi.advanceTimersByTimeAsync(3_999);
    expect(asked.text).toBeUndefined();
    await vi.advanceTimersByTimeAsync(1);
    expect(asked.text).toBe('');
    hook().answer(1, 'Too late');
    await vi.advanceTimersByTimeAsync(0);
    expect(asked.text).toBe('');
  });

  it('ignores replies for ids it never asked and ids that are not numbers', async () => {
    const { hook } = mount();
    const asked = track(hook().getPageText(2));
    hook().answer(7, 'Someone else');
    hook().answer('1', 'Wrong kind of id');
    await vi.advanceTimersByTimeAsync(0);
    expect(asked.text).toBeUndefined();
    hook().answer(1, 'Page two');
    await vi.advanceTimersByTimeAsync(0);
    expect(asked.text).toBe('Page two');
  });

  it('answers the empty text at once while the page cannot be read, and lets no request hang when the reader closes', async () => {
    const { injected, view, hook } = mount(false);
    const unreadable = track(hook().getPageText(2));
    await vi.advanceTimersByTimeAsync(0);
    expect(unreadable.text).toBe('');
    expect(injected).toEqual([]);
    view.rerender({ canRead: true });
    const open = track(hook().getPageText(2));
    view.unmount();
    await vi.advanceTimersByTimeAsync(0);
    expect(open.text).toBe('');
  });
});
