import { act, renderHook } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { useLatestRequest } from './useLatestRequest';

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

describe('useLatestRequest', () => {
  it('adopts only the newest reply of the channel, whatever order they arrive in', async () => {
    const { result } = renderHook(() => useLatestRequest());
    const adopt = vi.fn();
    const older = deferred<string>();
    const newer = deferred<string>();
    let first!: Promise<void>;
    let second!: Promise<void>;
    act(() => {
      first = result.current(() => older.promise, adopt);
      second = result.current(() => newer.promise, adopt);
    });
    await act(async () => {
      newer.resolve('new');
      await second;
      older.resolve('old');
      await first;
    });
    expect(adopt.mock.calls).toEqual([['new']]);
  });

  it('drops replies and failures that arrive after unmount, and still settles', async () => {
    const { result, unmount } = renderHook(() => useLatestRequest());
    const adopt = vi.fn();
    const fail = vi.fn();
    const ok = deferred<number>();
    const bad = deferred<number>();
    const one = result.current(() => ok.promise, adopt, fail);
    unmount();
    ok.resolve(1);
    await one;
    const two = result.current(() => bad.promise, adopt, fail);
    bad.reject(new Error('gone'));
    await two;
    expect(adopt).not.toHaveBeenCalled();
    expect(fail).not.toHaveBeenCalled();
  });

  it('hands the failure of the current request to fail', async () => {
    const { result } = renderHook(() => useLatestRequest());
    const fail = vi.fn();
    await act(() => result.current(() => Promise.reject(new Error('offline')), vi.fn(), fail));
    expect(fail).toHaveBeenCalledWith(new Error('offline'));
  });
});
