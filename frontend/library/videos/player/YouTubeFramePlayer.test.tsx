import { act, cleanup, render } from '@testing-library/react';
import { createRef } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { READ_TIMEOUT_MS, YouTubeFramePlayer, type YouTubeFramePlayerHandle } from './YouTubeFramePlayer';

const ID = 'dQw4w9WgXcQ';

function frameOf(container: HTMLElement) {
  const frame = container.querySelector('iframe');
  const win = frame?.contentWindow;
  if (!frame || !win) throw new Error('no frame');
  const posted = vi.spyOn(win, 'postMessage').mockImplementation(() => undefined);
  // Each page call as it would read in code: "mentorvalePlayer.seek(12.5, false)".
  const calls = () =>
    posted.mock.calls.map(([message]) => {
      const call = message as { name: string; args: unknown[] };
      return `${call.name}(${call.args.join(', ')})`;
    });
  const send = (message: object) => {
    act(() => {
      window.dispatchEvent(new MessageEvent('message', { data: JSON.stringify(message), source: win }));
    });
  };
  return { frame, calls, send };
}

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe('YouTubeFramePlayer', () => {
  it('answers the resting values before the player is ready, and seeks nowhere', async () => {
    const ref = createRef<YouTubeFramePlayerHandle>();
    const { container } = render(<YouTubeFramePlayer ref={ref} videoId={ID} />);
    const { calls } = frameOf(container);
    await expect(ref.current?.getCurrentTime()).resolves.toBe(0);
    await expect(ref.current?.getVideoUrl()).resolves.toBe('');
    await expect(ref.current?.getVolume()).resolves.toBe(100);
    await expect(ref.current?.getPlaybackRate()).resolves.toBe(1);
    await expect(ref.current?.isMuted()).resolves.toBe(false);
    ref.current?.seekTo(30);
    expect(calls()).toEqual([]);
  });

  it('plays once ready when asked to, passes states and errors on, and follows the play flag', () => {
    const onReady = vi.fn();
    const onChangeState = vi.fn();
    const onError = vi.fn();
    const onUnreachable = vi.fn();
    const { container, rerender } = render(<YouTubeFramePlayer videoId={ID} play onReady={onReady} onChangeState={onChangeState} onError={onError} onUnreachable={onUnreachable} />);
    const { calls, send } = frameOf(container);
    expect(calls()).toEqual([]);
    send({ type: 'ready' });
    expect(onReady).toHaveBeenCalled();
    expect(calls()).toEqual([expect.stringContaining('.play()')]);
    send({ type: 'state', code: 2 });
    send({ type: 'state', code: 9 });
    send({ type: 'error', code: '150' });
    expect(onChangeState.mock.calls).toEqual([['paused'], ['9']]);
    expect(onError).toHaveBeenCalledWith('150');
    expect(onUnreachable).not.toHaveBeenCalled();
    send({ type: 'unreachable' });
    expect(onUnreachable).toHaveBeenCalledTimes(1);
    rerender(<YouTubeFramePlayer videoId={ID} play={false} onReady={onReady} onChangeState={onChangeState} onError={onError} />);
    expect(calls().at(-1)).toContain('.pause()');
  });

  it('reads the time from the page once ready, and fails a read left unanswered', async () => {
    const ref = createRef<YouTubeFramePlayerHandle>();
    const { container } = render(<YouTubeFramePlayer ref={ref} videoId={ID} />);
    const { calls, send } = frameOf(container);
    send({ type: 'ready' });
    const time = ref.current?.getCurrentTime();
    expect(calls().at(-1)).toContain('.read(1)');
    send({ type: 'time', id: 1, time: 42, duration: 900 });
    await expect(time).resolves.toBe(42);
    const late = ref.current?.getDuration();
    vi.advanceTimersByTime(READ_TIMEOUT_MS);
    await expect(late).rejects.toThrow();
    ref.current?.seekTo(12.5, false);
    expect(calls().at(-1)).toContain('.seek(12.5, false)');
  });

  it('makes a new frame page for a new video', () => {
    const { container, rerender } = render(<YouTubeFramePlayer videoId={ID} />);
    const before = frameOf(container).frame;
    rerender(<YouTubeFramePlayer videoId="abcdefghijk" />);
    const after = container.querySelector('iframe');
    expect(after).not.toBe(before);
    expect(after?.getAttribute('srcdoc')).toContain('abcdefghijk');
  });
});
