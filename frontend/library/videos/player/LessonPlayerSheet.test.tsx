import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { useEffect } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { LessonPlayerSheet } from './LessonPlayerSheet';
import type { VideoLesson } from './videoRules';

const presence = vi.hoisted(() => ({ setBusy: vi.fn() }));
vi.mock('../../../shell/session/presence', () => presence);

// The fake player: records which lesson it shows, and its closing save is held until released.
const fake = vi.hoisted(() => ({ shown: [] as string[], closed: [] as string[], release: null as (() => void) | null, saving: null as Promise<void> | null, stop: null as ((stop: 'offline' | 'unplayable' | null) => void) | null }));
vi.mock('./LessonPlayer', () => ({
  LessonPlayer: ({ video, onStopChange }: { video: VideoLesson; onStopChange?: (stop: 'offline' | 'unplayable' | null) => void }) => {
    fake.stop = onStopChange ?? null;
    useEffect(() => {
      fake.shown.push(video.title);
      return () => {
        fake.closed.push(video.title);
        fake.saving = new Promise<void>((resolve) => {
          fake.release = resolve;
        });
      };
    }, [video]);
    return <div data-testid="player">{video.title}</div>;
  },
  closingSavesSettled: () => fake.saving ?? Promise.resolve(),
}));

const ID = 'dQw4w9WgXcQ';
const first: VideoLesson = { id: 1, title: 'Atoms', youtubeUrl: ID, duration: 61 };
const gap: VideoLesson = { id: 2, title: 'Ions' };
const third: VideoLesson = { id: 3, title: 'Bonds', youtubeUrl: ID };
const playlist = [first, gap, third];

beforeEach(() => {
  fake.shown = [];
  fake.closed = [];
  fake.saving = null;
  fake.release = null;
});

afterEach(() => {
  cleanup();
  vi.clearAllMocks();
});

describe('LessonPlayerSheet', () => {
  it('renders nothing while hidden and counts the student busy only while shown', () => {
    const { rerender } = render(<LessonPlayerSheet visible={false} video={first} onClose={vi.fn()} />);
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(presence.setBusy).not.toHaveBeenCalled();
    rerender(<LessonPlayerSheet visible video={first} onClose={vi.fn()} />);
    expect(presence.setBusy).toHaveBeenLastCalledWith('video', true);
    rerender(<LessonPlayerSheet visible={false} video={first} onClose={vi.fn()} />);
    expect(presence.setBusy).toHaveBeenLastCalledWith('video', false);
  });

  it('heads the sheet with the topic and numbers the lesson', () => {
    render(<LessonPlayerSheet visible video={first} playlist={playlist} topicTitle="Matter" onClose={vi.fn()} />);
    expect(screen.getByText('NOW PLAYING · MATTER')).toBeTruthy();
    expect(screen.getByText('Lesson 1 of 3')).toBeTruthy();
    expect(screen.getByText('More in Matter')).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Atoms, playing' })).toBeTruthy();
    expect(screen.getByText('Not available yet')).toBeTruthy();
  });

  it.each([
    ['offline', 'Waiting for the internet'],
    ['unplayable', "Can't play here"],
  ] as const)('never says a lesson that is %s is playing', (stop, line) => {
    render(<LessonPlayerSheet visible video={first} playlist={playlist} topicTitle="Matter" onClose={vi.fn()} />);
    act(() => {
      fake.stop?.(stop);
    });
    expect(screen.queryByText('Playing now')).toBeNull();
    expect(screen.getByRole('button', { name: `Atoms, ${line}` }).textContent).toContain(line);
    expect(screen.queryByTestId('thumbnail-pause')).toBeNull();
    // Playing again once it can.
    act(() => {
      fake.stop?.(null);
    });
    expect(screen.getByRole('button', { name: 'Atoms, playing' }).textContent).toContain('Playing now');
  });

  it('skips unavailable lessons with "Next lesson" and hides it on the last available one', () => {
    render(<LessonPlayerSheet visible video={first} playlist={playlist} onClose={vi.fn()} />);
    fireEvent.click(screen.getByText('Next lesson'));
    expect(fake.shown).toEqual(['Atoms', 'Bonds']);
    expect(fake.closed).toEqual(['Atoms']);
    expect(screen.queryByText('Next lesson')).toBeNull();
  });

  it('ignores presses on the current and on unavailable rows', () => {
    render(<LessonPlayerSheet visible video={first} playlist={playlist} onClose={vi.fn()} />);
    fireEvent.click(screen.getByRole('button', { name: 'Atoms, playing' }));
    fireEvent.click(screen.getByRole('button', { name: 'Play Ions' }));
    expect(fake.shown).toEqual(['Atoms']);
    fireEvent.click(screen.getByRole('button', { name: 'Play Bonds' }));
    expect(fake.shown).toEqual(['Atoms', 'Bonds']);
  });

  it.each([
    ['the close button', () => fireEvent.click(screen.getByRole('button', { name: 'Close video' }))],
    ['the system back key', () => fireEvent.keyDown(window, { key: 'Escape' })],
  ])('closes from %s only once the player has written its closing save', async (_way, close) => {
    const onClose = vi.fn();
    render(<LessonPlayerSheet visible video={first} playlist={playlist} onClose={onClose} />);
    close();
    expect(fake.closed).toEqual(['Atoms']);
    await act(async () => {
      await Promise.resolve();
    });
    expect(onClose).not.toHaveBeenCalled();
    await act(async () => {
      fake.release?.();
      await Promise.resolve();
      await Promise.resolve();
    });
    expect(onClose).toHaveBeenCalledTimes(1);
  });
});
