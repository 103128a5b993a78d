import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Navigation } from '../../shell/navigation/StackNavigator';
import { YOUTUBE_EMBED_BASE_URL, YOUTUBE_THUMBNAIL_BASE_URL } from '../../shell/session/config';
import { resetLocalState } from '../../shell/testing/localState';
import { type ScriptedFetch, scriptedFetch } from '../../shell/testing/scriptedFetch';
import { showToast } from '../../shell/toast';
import { SubjectVideosScreen } from './SubjectVideosScreen';
import { waitUntil } from '../../shell/testing/wait';

vi.mock('../../shell/toast', () => ({ showToast: vi.fn() }));

const SHORT = 'dQw4w9WgXcQ';
const WATCH = 'M7lc1UVf-VE';
const EMBED = 'aqz-KE-bpKQ';
const TOPICS = [
  { _id: 'a', title: 'Kinematics', content: 'Motion in a line', description: 'ignored', videoUrl: `https://youtu.be/${SHORT}?t=30` },
  { _id: 'b', title: 'Not a video', content: 'Reading only', videoUrl: 'https://example.com/notes.pdf' },
  { _id: 'c', description: 'Waves and sound', videoUrl: `https://www.youtube.com/watch?feature=share&v=${WATCH}#top` },
  { _id: 'd', videoUrl: `https://www.youtube.com/embed/${EMBED}?start=4` },
  { _id: 'e', title: 'No address' },
  // Ids that would carry more than an id into the embed page's address.
  { _id: 'f', title: 'Broken out', videoUrl: `https://youtu.be/${SHORT}"onload="x` },
  { _id: 'g', title: 'Climbing out', videoUrl: 'https://www.youtube.com/watch?v=../../evil' },
  { _id: 'h', title: 'Too short', videoUrl: 'https://youtu.be/abc' },
];
const PATH = '/subjects/s1/topics';
const QUERY = '?autoplay=1&rel=0&modestbranding=1&controls=1&showinfo=0&fs=1&playsinline=1';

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

function open(params: { subjectId?: string; subjectName?: string } = { subjectId: 's1', subjectName: 'Physics' }) {
  const navigation = { navigate: vi.fn(), goBack: vi.fn(), canGoBack: () => true } as unknown as Navigation;
  render(<SubjectVideosScreen navigation={navigation} route={{ key: 'SubjectVideos-1', name: 'SubjectVideos', params }} />);
}

const cardTitles = () => screen.queryAllByRole('button', { name: /^(?!Go back$)/ }).map((card) => card.getAttribute('aria-label'));

async function shown() {
  await screen.findByPlaceholderText('Search topics...');
}

describe('SubjectVideosScreen', () => {
  it('asks for nothing without a subject and shows the empty list', () => {
    open({});
    expect(screen.getByText('No videos found for this subject yet.')).toBeTruthy();
    expect(screen.getByRole('heading', { name: 'Videos' })).toBeTruthy();
    expect(backend.requests).toEqual([]);
  });

  it('makes a card of every topic whose address holds a well-formed video id', async () => {
    backend.on('GET', PATH, { json: TOPICS });
    open();
    expect(screen.getByRole('progressbar', { name: 'Loading the videos' })).toBeTruthy();
    await shown();
    expect(screen.getByRole('heading', { name: 'Physics' })).toBeTruthy();
    expect(cardTitles()).toEqual(['Kinematics', 'Untitled Topic', 'Untitled Topic']);
    const cards = screen.getAllByRole('button', { name: /Kinematics|Untitled Topic/ });
    expect(cards.map((card) => card.querySelector('img')?.getAttribute('src'))).toEqual(
      [SHORT, WATCH, EMBED].map((id) => `${YOUTUBE_THUMBNAIL_BASE_URL}/vi/${id}/mqdefault.jpg`),
    );
    expect(within(cards[0] as HTMLElement).getByText('Motion in a line')).toBeTruthy();
    expect(within(cards[1] as HTMLElement).getByText('Waves and sound')).toBeTruthy();
    expect(within(cards[2] as HTMLElement).getByText('No description available.')).toBeTruthy();
    expect(within(cards[0] as HTMLElement).getByText('Video Lesson')).toBeTruthy();
  });

  it('filters the cards by title, ignoring case', async () => {
    backend.on('GET', PATH, { json: TOPICS });
    open();
    await shown();
    const search = screen.getByPlaceholderText('Search topics...');
    fireEvent.change(search, { target: { value: 'kINEM' } });
    expect(cardTitles()).toEqual(['Kinematics']);
    fireEvent.change(search, { target: { value: 'Optics' } });
    expect(cardTitles()).toEqual([]);
    expect(screen.getByText('No videos found for this subject yet.')).toBeTruthy();
    fireEvent.change(search, { target: { value: '' } });
    expect(cardTitles()).toHaveLength(3);
  });

  it('shows the whole list again after a pull-to-refresh', async () => {
    backend.on('GET', PATH, { json: TOPICS });
    open();
    await shown();
    fireEvent.change(screen.getByPlaceholderText('Search topics...'), { target: { value: 'kinem' } });
    const view = screen.getByRole('button', { name: 'Kinematics' });
    fireEvent.touchStart(view, { touches: [{ clientY: 0 }] });
    fireEvent.touchMove(view, { touches: [{ clientY: 200 }] });
    await act(async () => {
      fireEvent.touchEnd(view);
      await Promise.resolve();
    });
    await waitUntil(() => {
      expect(backend.to('GET', PATH)).toHaveLength(2);
    });
    expect(screen.getByPlaceholderText<HTMLInputElement>('Search topics...').value).toBe('');
    expect(cardTitles()).toHaveLength(3);
  });

  it.each([
    ['the close button', () => fireEvent.click(screen.getByRole('button', { name: 'Close video' }))],
    ['the system back key', () => fireEvent.keyDown(window, { key: 'Escape' })],
  ])('plays a card in the embed page and closes it from %s', async (_way, close) => {
    backend.on('GET', PATH, { json: TOPICS });
    open();
    await shown();
    fireEvent.click(screen.getAllByRole('button', { name: 'Untitled Topic' })[0] as HTMLElement);
    const sheet = screen.getByRole('dialog');
    expect(within(sheet).getByTitle('Web page').getAttribute('src')).toBe(`${YOUTUBE_EMBED_BASE_URL}/embed/${WATCH}${QUERY}`);
    expect(within(sheet).getByText('Waves and sound')).toBeTruthy();
    close();
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('reports a failed load as a failure, not as no videos, and loads again on Try again', async () => {
    backend.on('GET', PATH, { status: 500, json: { message: 'down' } }, { json: TOPICS });
    open();
    await shown();
    expect(showToast).toHaveBeenCalledWith({ type: 'error', text1: 'Error', text2: 'Could not load videos.' });
    expect(screen.getByRole('alert').textContent).toContain('Could not load videos.');
    expect(screen.queryByText('No videos found for this subject yet.')).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Try again' }));
    expect(await screen.findByText('Waves and sound')).toBeTruthy();
    expect(screen.queryByRole('alert')).toBeNull();
  });
});
