import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { type Ref, useImperativeHandle } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { flushIo, useFakeClock } from '../../../shell/testing/clock';
import { LessonPlayer, OFFLINE_TITLE, REFUSED_TITLE, SLOW_NOTICE, STILL_OFFLINE_LINE, closingSavesSettled } from './LessonPlayer';
import type { YouTubeFramePlayerHandle, YouTubeFramePlayerProps } from './YouTubeFramePlayer';

const store = vi.hoisted(() => ({
  getMediaPosition: vi.fn(),
  saveMediaPosition: vi.fn(),
  forgetMedia: vi.fn(),
}));
const tracker = vi.hoisted(() => ({ trackActivity: vi.fn() }));
const opener = vi.hoisted(() => ({ open: vi.fn() }));

vi.mock('../../../shell/storage/resumeStore', () => ({ resumeStore: store }));
vi.mock('../../../shell/storage/activityTracker', () => tracker);
vi.mock('./openLessonOnYouTube', () => ({ openLessonOnYouTube: opener.open }));

// The fake player: the test drives its events and answers its time reads.
const fake = vi.hoisted(() => ({
  props: null as YouTubeFramePlayerProps | null,
  time: 0,
  duration: 900,
  seekTo: vi.fn(),
  reads: [] as ((value: number) => void)[],
  holdReads: false,
}));

vi.mock('./YouTubeFramePlayer', () => ({
  YouTubeFramePlayer: (props: YouTubeFramePlayerProps & { ref?: Ref<YouTubeFramePlayerHandle> }) => {
    fake.props = props;
    useImperativeHandle(props.ref, () => ({
      getCurrentTime: () => (fake.holdReads ? new Promise<number>((resolve) => fake.reads.push(resolve)) : Promise.resolve(fake.time)),
      getDuration: () => Promise.resolve(fake.duration),
      seekTo: fake.seekTo,
      getVideoUrl: () => Promise.resolve(''),
      isMuted: () => Promise.resolve(false),
      getVolume: () => Promise.resolve(100),
      getPlaybackRate: () => Promise.resolve(1),
    }));
    return <div data-testid="frame-player" />;
  },
}));

const ID = 'dQw4w9WgXcQ';
const lesson = { id: 7, title: 'Moles', youtubeUrl: `https://youtu.be/${ID}`, duration: 900 };

async function open(point: unknown, video = lesson) {
  store.getMediaPosition.mockResolvedValue(point);
  const view = render(<LessonPlayer video={video} width={320} />);
  await act(() => flushIo());
  return view;
}

async function emit(run: () => void) {
  await act(async () => {
    run();
    await flushIo();
  });
}

const startPlaying = () => emit(() => {
  fake.props?.onReady?.();
  fake.props?.onChangeState?.('playing');
});

async function advance(ms: number) {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
    await flushIo();
  });
}

beforeEach(() => {
  useFakeClock();
  fake.props = null;
  fake.time = 0;
  fake.duration = 900;
  fake.holdReads = false;
  fake.reads = [];
  store.saveMediaPosition.mockResolvedValue(undefined);
  tracker.trackActivity.mockResolvedValue(undefined);
});

afterEach(() => {
  cleanup();
  vi.clearAllMocks();
  vi.useRealTimers();
});

describe('resuming', () => {
  it.each([
    ['10 s or less', { position: 10, total: 900, progress: 0.01 }, undefined, null],
    ['600 of 900', { position: 600, total: 900, progress: 0.66 }, 600, 'Picks up at 10:00, where you stopped.'],
    ['the last 15 s', { position: 890, total: 900, progress: 0.99 }, undefined, null],
    ['no point', null, undefined, null],
  ])('from %s', async (_case, point, start, banner) => {
    await open(point);
    expect(fake.props?.initialPlayerParams?.start).toBe(start);
    if (banner) expect(screen.getByText(banner)).toBeTruthy();
    else expect(screen.queryByText(/Picks up at/)).toBeNull();
  });

  it('starts over from the banner, keeping the share reached', async () => {
    await open({ position: 600, total: 900, progress: 0.66 });
    fireEvent.click(screen.getByText('Start over'));
    expect(fake.seekTo).toHaveBeenCalledWith(0, true);
    expect(screen.queryByText(/Picks up at/)).toBeNull();
    await emit(() => fake.props?.onChangeState?.('paused'));
    expect(store.saveMediaPosition).toHaveBeenLastCalledWith(expect.objectContaining({ position: 0, progress: 600 / 900 }));
  });

  it('waits for the stored point before making the player', async () => {
    store.getMediaPosition.mockReturnValue(new Promise(() => undefined));
    render(<LessonPlayer video={lesson} width={320} />);
    await act(() => flushIo());
    expect(screen.queryByTestId('frame-player')).toBeNull();
    expect(screen.getByRole('progressbar', { name: 'Loading the lesson' })).toBeTruthy();
  });
});

describe('saving while playing', () => {
  it('saves every 5 s while playing and not while paused', async () => {
    await open(null);
    await startPlaying();
    expect(fake.props?.play).toBe(true);
    fake.time = 12.4;
    await advance(5000);
    expect(store.saveMediaPosition).toHaveBeenCalledTimes(1);
    expect(store.saveMediaPosition).toHaveBeenLastCalledWith(expect.objectContaining({ kind: 'video', itemId: '7', position: 12, total: 900, params: { video: lesson } }));
    await emit(() => fake.props?.onChangeState?.('paused'));
    expect(store.saveMediaPosition).toHaveBeenCalledTimes(2);
    await advance(15000);
    expect(store.saveMediaPosition).toHaveBeenCalledTimes(2);
  });

  it('keeps a lesson played to the end complete instead of forgetting it', async () => {
    await open(null);
    await startPlaying();
    await advance(3000);
    await emit(() => fake.props?.onChangeState?.('ended'));
    expect(store.forgetMedia).not.toHaveBeenCalled();
    expect(store.saveMediaPosition).toHaveBeenLastCalledWith(expect.objectContaining({ position: 0, progress: 1 }));
    const saves = store.saveMediaPosition.mock.calls.length;
    cleanup();
    await act(() => flushIo());
    expect(store.saveMediaPosition).toHaveBeenCalledTimes(saves);
    expect(tracker.trackActivity).toHaveBeenCalledWith(expect.objectContaining({ kind: 'video', seconds: 3, position: 0, progress: 1 }));
  });

  it('saves nothing from a time read that answers after the end', async () => {
    await open(null);
    await startPlaying();
    fake.holdReads = true;
    await advance(5000);
    await emit(() => fake.props?.onChangeState?.('ended'));
    const saves = store.saveMediaPosition.mock.calls.length;
    await emit(() => {
      for (const resolve of fake.reads) resolve(400);
    });
    expect(store.saveMediaPosition).toHaveBeenCalledTimes(saves);
  });

  it('skips a failing read and carries on', async () => {
    await open(null);
    await startPlaying();
    fake.duration = Number.NaN;
    fake.time = Number.NaN;
    await advance(5000);
    expect(store.saveMediaPosition).toHaveBeenLastCalledWith(expect.objectContaining({ position: 0, total: 900 }));
  });
});

describe('closing', () => {
  it('saves the place after 3 s of playing and records the short viewing for the tracker to judge', async () => {
    await open(null);
    await startPlaying();
    fake.time = 3;
    await advance(3000);
    cleanup();
    await closingSavesSettled();
    expect(store.saveMediaPosition).toHaveBeenCalledTimes(1);
    expect(tracker.trackActivity).toHaveBeenCalledWith(expect.objectContaining({ seconds: 3, position: null }));
  });

  it('records nothing for a link that is not a video, and makes no player', async () => {
    await open(null, { ...lesson, youtubeUrl: 'https://example.com/film.mp4' });
    expect(screen.getByText("This lesson's link is not a YouTube video.")).toBeTruthy();
    expect(fake.props).toBeNull();
    cleanup();
    await closingSavesSettled();
    expect(store.saveMediaPosition).toHaveBeenCalledWith(expect.objectContaining({ position: 0 }));
    expect(tracker.trackActivity).not.toHaveBeenCalled();
  });

  it('writes nothing over the stored point when closed before reading it', async () => {
    store.getMediaPosition.mockReturnValue(new Promise(() => undefined));
    render(<LessonPlayer video={lesson} width={320} />);
    cleanup();
    await closingSavesSettled();
    expect(store.saveMediaPosition).not.toHaveBeenCalled();
  });

  it('lets readers wait for the closing save to be written', async () => {
    let write: () => void = () => undefined;
    await open(null);
    store.saveMediaPosition.mockReturnValue(
      new Promise<void>((resolve) => {
        write = resolve;
      }),
    );
    const settled = vi.fn();
    cleanup();
    void closingSavesSettled().then(settled);
    await act(() => flushIo());
    expect(settled).not.toHaveBeenCalled();
    write();
    await act(() => flushIo());
    expect(settled).toHaveBeenCalled();
  });
});

describe('falling back to the site', () => {
  it('offers the site after 15 s without a ready player, from the current place', async () => {
    await open({ position: 600, total: 900 });
    await advance(14000);
    expect(screen.queryByText(SLOW_NOTICE)).toBeNull();
    await advance(1000);
    fireEvent.click(screen.getByText(SLOW_NOTICE));
    expect(opener.open).toHaveBeenCalledWith(lesson, 600);
  });

  it('shows no slow notice once the player is ready', async () => {
    await open(null);
    await emit(() => fake.props?.onReady?.());
    await advance(15000);
    expect(screen.queryByText(SLOW_NOTICE)).toBeNull();
  });

  it('shows the embed refusal with a way to the site', async () => {
    await open(null);
    await emit(() => fake.props?.onError?.('150'));
    expect(screen.getByText('This video only plays on YouTube.')).toBeTruthy();
    fireEvent.click(screen.getByText('Watch on YouTube'));
    expect(opener.open).toHaveBeenCalledWith(lesson, 0);
  });
});

describe('a lesson that cannot load', () => {
  let online = true;
  // Whether the backend answers: the sign of a working connection the player asks for.
  let reachable = true;
  const onBack = vi.fn();

  beforeEach(() => {
    online = true;
    reachable = true;
    vi.spyOn(navigator, 'onLine', 'get').mockImplementation(() => online);
  });
  afterEach(() => {
    vi.restoreAllMocks();
  });

  async function openPlayer() {
    store.getMediaPosition.mockResolvedValue(null);
    render(<LessonPlayer video={lesson} width={320} onBack={onBack} backLabel="Back to the lessons" connectionWorks={() => Promise.resolve(reachable)} />);
    await act(() => flushIo());
  }
  const alert = () => screen.getByRole('alert');
  const fire = (name: 'online' | 'offline') => emit(() => window.dispatchEvent(new Event(name)));

  it('says at once that an offline lesson needs the internet, makes no player, and offers a way back', async () => {
    online = false;
    await openPlayer();
    expect(alert().textContent).toContain(OFFLINE_TITLE);
    expect(fake.props).toBeNull();
    await advance(15000);
    expect(screen.queryByText(SLOW_NOTICE)).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Back to the lessons' }));
    expect(onBack).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['the video site refusing its script while online', true, true, REFUSED_TITLE, ['Try again', 'Watch on YouTube', 'Back to the lessons']],
    ['the script failing with the connection gone', false, false, OFFLINE_TITLE, ['Try again', 'Back to the lessons']],
    // The browser says online whenever a network is plugged in; the backend not answering either tells.
    ['the script failing while the browser says online but nothing answers', true, false, OFFLINE_TITLE, ['Try again', 'Back to the lessons']],
  ])('%s says so at once, and Try again makes a new player', async (_name, stayOnline, answers, title, buttons) => {
    await openPlayer();
    online = stayOnline;
    reachable = answers;
    await emit(() => fake.props?.onUnreachable?.());
    expect(alert().textContent).toContain(title);
    expect(within(alert()).getAllByRole('button').map((button) => button.textContent)).toEqual(buttons);
    expect(screen.queryByTestId('frame-player')).toBeNull();

    online = true;
    fireEvent.click(screen.getByRole('button', { name: 'Try again' }));
    await act(() => flushIo());
    expect(screen.queryByRole('alert')).toBeNull();
    expect(screen.getByTestId('frame-player')).toBeTruthy();
    await startPlaying();
    expect(fake.props?.play).toBe(true);
  });

  it('starts by itself once the connection answers again, when the browser never said it was gone', async () => {
    reachable = false;
    await openPlayer();
    await emit(() => fake.props?.onUnreachable?.());
    expect(alert().textContent).toContain(OFFLINE_TITLE);
    await advance(5000);
    expect(alert().textContent).toContain(OFFLINE_TITLE);
    reachable = true;
    await advance(5000);
    expect(screen.queryByRole('alert')).toBeNull();
    expect(screen.getByTestId('frame-player')).toBeTruthy();
  });

  it('says the connection is the reason once it goes after the site would not load, and starts by itself once it is back', async () => {
    await openPlayer();
    await emit(() => fake.props?.onUnreachable?.());
    expect(alert().textContent).toContain(REFUSED_TITLE);
    online = false;
    await fire('offline');
    expect(alert().textContent).toContain(OFFLINE_TITLE);
    online = true;
    await fire('online');
    expect(screen.queryByRole('alert')).toBeNull();
    expect(screen.getByTestId('frame-player')).toBeTruthy();
  });

  it('says so when still offline on Try again, and starts by itself once the connection is back', async () => {
    online = false;
    await openPlayer();
    fireEvent.click(screen.getByRole('button', { name: 'Try again' }));
    await act(() => flushIo());
    expect(alert().textContent).toContain(STILL_OFFLINE_LINE);
    online = true;
    await fire('online');
    expect(screen.queryByRole('alert')).toBeNull();
    expect(screen.getByTestId('frame-player')).toBeTruthy();
  });

  it('offers no site link after 15 s offline, but says the lesson needs the internet', async () => {
    await openPlayer();
    online = false;
    await advance(15000);
    expect(screen.queryByText(SLOW_NOTICE)).toBeNull();
    expect(alert().textContent).toContain(OFFLINE_TITLE);
  });

  it('keeps a playing lesson when the connection drops, but not one still loading', async () => {
    await openPlayer();
    await startPlaying();
    online = false;
    await fire('offline');
    expect(screen.queryByRole('alert')).toBeNull();
    cleanup();

    online = true;
    await openPlayer();
    online = false;
    await fire('offline');
    expect(alert().textContent).toContain(OFFLINE_TITLE);
  });
});
