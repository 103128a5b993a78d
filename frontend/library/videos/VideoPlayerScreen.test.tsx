import { fireEvent, render, screen } from '@testing-library/react';
import { useEffect } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Navigation } from '../../shell/navigation/StackNavigator';
import type { VideoLesson } from './player/videoRules';
import { VideoPlayerScreen } from './VideoPlayerScreen';

const presence = vi.hoisted(() => ({ setBusy: vi.fn() }));
vi.mock('../../shell/session/presence', () => presence);
const opener = vi.hoisted(() => ({ openLessonOnYouTube: vi.fn() }));
vi.mock('./player/openLessonOnYouTube', () => opener);

// The fake player counts how often a player is made, and for which lesson.
const fake = vi.hoisted(() => ({ made: [] as string[], width: 0 }));
vi.mock('./player/LessonPlayer', () => ({
  LessonPlayer: ({ video, width }: { video: VideoLesson; width: number }) => {
    fake.width = width;
    useEffect(() => {
      fake.made.push(video.title);
    }, []); // eslint-disable-line react-hooks/exhaustive-deps -- counts mounts, not renders
    return <div data-testid="player">{video.title}</div>;
  },
}));

const ID = 'dQw4w9WgXcQ';
const OTHER = 'M7lc1UVf-VE';
const SPEED: VideoLesson = { id: 7, title: 'Speed', description: 'How fast things move', youtubeUrl: ID, duration: 61 };

const navigation = { navigate: vi.fn(), goBack: vi.fn(), canGoBack: () => true } as unknown as Navigation;
const screenFor = (video: VideoLesson) => <VideoPlayerScreen navigation={navigation} route={{ key: 'VideoPlayer-1', name: 'VideoPlayer', params: { video } }} />;

beforeEach(() => {
  fake.made = [];
  Object.defineProperty(window, 'innerWidth', { configurable: true, writable: true, value: 1200 });
});

afterEach(() => {
  vi.clearAllMocks();
  Object.defineProperty(window, 'innerWidth', { configurable: true, writable: true, value: 1024 });
});

describe('VideoPlayerScreen', () => {
  it('plays the lesson in a column at most 900 wide, without marking the student busy', () => {
    render(screenFor(SPEED));
    expect(screen.getByRole('heading', { name: 'Speed' })).toBeTruthy();
    expect(fake.width).toBe(900);
    expect(screen.getByText('1:01')).toBeTruthy();
    expect(screen.getByText('How fast things move')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Watch on YouTube' }));
    expect(opener.openLessonOnYouTube).toHaveBeenCalledWith(SPEED);
    expect(presence.setBusy).not.toHaveBeenCalled();
  });

  it.each<[string, VideoLesson, VideoLesson, string[]]>([
    ['a new id', SPEED, { ...SPEED, id: 8, title: 'Velocity' }, ['Speed', 'Velocity']],
    ['the same id with a new title', SPEED, { ...SPEED, title: 'Speed, again' }, ['Speed']],
    ['a new address without an id', { id: '', title: 'Loose', youtubeUrl: ID }, { id: '', title: 'Looser', youtubeUrl: OTHER }, ['Loose', 'Looser']],
  ])('makes the player afresh only for another lesson: %s', (_case, before, after, made) => {
    const { rerender } = render(screenFor(before));
    rerender(screenFor(after));
    expect(fake.made).toEqual(made);
    expect(screen.getByTestId('player').textContent).toBe(after.title);
  });
});
