import { fireEvent, render, screen, within } from '@testing-library/react';
import { waitUntil } from '../../shell/testing/wait';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Navigation } from '../../shell/navigation/StackNavigator';
import { resetLocalState } from '../../shell/testing/localState';
import { type ScriptedFetch, type ScriptedReply, scriptedFetch } from '../../shell/testing/scriptedFetch';
import { showToast } from '../../shell/toast';
import type { VideoLesson } from './player/videoRules';
import { VideoListScreen } from './VideoListScreen';

vi.mock('../../shell/toast', () => ({ showToast: vi.fn() }));
vi.mock('../../shell/session/presence', () => ({ setBusy: vi.fn() }));
vi.mock('./player/LessonPlayer', () => ({
  LessonPlayer: ({ video }: { video: VideoLesson }) => <div data-testid="player">{video.title}</div>,
  closingSavesSettled: () => Promise.resolve(),
}));

const ID = 'dQw4w9WgXcQ';
const LESSONS = [
  { id: 1, title: 'Speed', description: 'How fast things move', youtubeUrl: ID, duration: 61 },
  { id: 2, title: 'Velocity' },
  { id: 3, title: 'Acceleration', youtubeUrl: `https://www.youtube.com/watch?v=${ID}` },
];

let backend: ScriptedFetch;

beforeEach(async () => {
  await resetLocalState();
  backend = scriptedFetch();
  vi.stubGlobal('fetch', backend.fetch);
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  vi.mocked(showToast).mockClear();
});

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

function open() {
  const navigation = { navigate: vi.fn(), goBack: vi.fn(), canGoBack: () => true } as unknown as Navigation;
  render(<VideoListScreen navigation={navigation} route={{ key: 'VideoList-1', name: 'VideoList', params: { topicId: 't2', topicTitle: 'Motion' } }} />);
}

const cards = () => within(screen.getByRole('list')).getAllByRole('button');

describe('VideoListScreen', () => {
  it('loads the topic\u2019s lessons into a two-column grid', async () => {
    backend.on('GET', '/video-tutorials', { json: LESSONS });
    open();
    expect(screen.getByRole('progressbar', { name: 'Loading the lessons' })).toBeTruthy();
    await screen.findByRole('list');
    expect(backend.to('GET', '/video-tutorials').map((request) => request.query)).toEqual(['topicId=t2']);
    expect(screen.getByRole('heading', { name: 'Motion' })).toBeTruthy();
    expect(screen.getByText('3 videos')).toBeTruthy();
    expect(screen.getByRole('list').style.gridTemplateColumns).toBe('repeat(2, minmax(0, 1fr))');
    expect(cards().map((card) => card.getAttribute('aria-label'))).toEqual(['Speed', 'Velocity', 'Acceleration']);
    expect(within(cards()[0] as HTMLElement).getByText('How fast things move')).toBeTruthy();
    // A lesson without an address gets the unavailable picture.
    expect(cards().map((card) => card.querySelector('[data-icon="timer-outline"]') !== null)).toEqual([false, true, false]);
  });

  it('opens an available lesson in the sheet with the whole list, and explains an unavailable one', async () => {
    backend.on('GET', '/video-tutorials', { json: LESSONS });
    open();
    await screen.findByRole('list');
    fireEvent.click(screen.getByRole('button', { name: 'Velocity' }));
    expect(showToast).toHaveBeenCalledWith({ type: 'info', text1: "This lesson isn't available yet" });
    expect(screen.queryByRole('dialog')).toBeNull();

    fireEvent.click(screen.getByRole('button', { name: 'Acceleration' }));
    const sheet = screen.getByRole('dialog', { name: 'Acceleration' });
    expect(within(sheet).getByTestId('player').textContent).toBe('Acceleration');
    expect(within(sheet).getByText('NOW PLAYING · MOTION')).toBeTruthy();
    expect(within(sheet).getByText('Lesson 3 of 3')).toBeTruthy();
  });

  it.each<[string, ScriptedReply, string]>([
    ['an empty reply', { json: [] }, '0 videos'],
    ['a reply that is not a list', { json: { videos: LESSONS } }, '0 videos'],
  ])('says there are no videos for %s', async (_case, reply, subtitle) => {
    backend.on('GET', '/video-tutorials', reply);
    open();
    expect(await screen.findByText('No videos available.')).toBeTruthy();
    expect(screen.getByText(subtitle)).toBeTruthy();
    expect(showToast).not.toHaveBeenCalled();
  });

  it('reports a failed load as a failure, not as no videos, and loads again on Try again', async () => {
    backend.on('GET', '/video-tutorials', { networkError: 'Failed to fetch' }, { json: LESSONS });
    open();
    expect((await screen.findByRole('alert')).textContent).toContain('Could not load videos.');
    expect(screen.queryByText('No videos available.')).toBeNull();
    expect(screen.queryByText('0 videos')).toBeNull();
    expect(showToast).toHaveBeenCalledWith({ type: 'error', text1: 'Connection Error', text2: 'Could not load videos.' });
    fireEvent.click(screen.getByRole('button', { name: 'Try again' }));
    await waitUntil(() => {
      expect(cards()).toHaveLength(LESSONS.length);
    });
  });
});
