import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Navigation } from '../../shell/navigation/StackNavigator';
import { resetLocalState } from '../../shell/testing/localState';
import { type ScriptedFetch, scriptedFetch } from '../../shell/testing/scriptedFetch';
import { VideoLibraryScreen } from './VideoLibraryScreen';
import { waitUntil } from '../../shell/testing/wait';

vi.mock('../../shell/toast', () => ({ showToast: vi.fn() }));

const FIVE = [
  { id: 1, name: 'Mathematics', videoCount: 12, topicCount: 4 },
  { id: 2, name: 'Physics', videoCount: 1, topicCount: 1 },
  { id: 3, name: 'Chemistry', videoCount: 0, topicCount: 0 },
  { id: 4, name: 'Biology', videoCount: 'many', description: 'Cells and life' },
  { id: 5, name: 'Further Mathematics', videoCount: 3 },
];

let backend: ScriptedFetch;
const navigate = vi.fn();

function setWidth(width: number) {
  Object.defineProperty(window, 'innerWidth', { configurable: true, writable: true, value: width });
}

beforeEach(async () => {
  await resetLocalState();
  backend = scriptedFetch();
  vi.stubGlobal('fetch', backend.fetch);
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  navigate.mockClear();
  setWidth(759);
});

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  setWidth(1024);
});

function open() {
  const navigation = { navigate, goBack: vi.fn(), canGoBack: () => false } as unknown as Navigation;
  render(<VideoLibraryScreen navigation={navigation} onOpenTab={vi.fn()} />);
}

const cards = () => within(screen.getByRole('list')).getAllByRole('button');
const grid = () => screen.getByRole('list');
const blanks = () => grid().querySelectorAll('[data-blank-card]').length;

/** A touch drag down from the top, far enough to reload. */
async function pullDown(view: HTMLElement = grid()) {
  fireEvent.touchStart(view, { touches: [{ clientY: 0 }] });
  fireEvent.touchMove(view, { touches: [{ clientY: 200 }] });
  await act(async () => {
    fireEvent.touchEnd(view);
    await Promise.resolve();
  });
}

describe('VideoLibraryScreen loading', () => {
  it('shows the spinner, then the subjects with the lesson total in the header', async () => {
    backend.on('GET', '/video-subjects', { json: FIVE });
    open();
    expect(screen.getByRole('progressbar', { name: 'Loading the video subjects' })).toBeTruthy();
    await screen.findByRole('list');
    expect(screen.queryByRole('progressbar', { name: 'Loading the video subjects' })).toBeNull();
    // An unreadable count adds nothing.
    expect(screen.getByText('16 free lessons on YouTube')).toBeTruthy();
  });

  it.each([
    ['one lesson', [{ id: 1, name: 'Physics', videoCount: 1, topicCount: 1 }], '1 free lesson on YouTube'],
    ['no lessons', [{ id: 1, name: 'Physics', videoCount: 0 }], 'Free lessons, subject by subject'],
    ['a reply that is not a list', { subjects: FIVE }, 'Free lessons, subject by subject'],
  ])('reads the subtitle for %s', async (_case, reply, subtitle) => {
    backend.on('GET', '/video-subjects', { json: reply });
    open();
    expect(await screen.findByText(subtitle)).toBeTruthy();
  });

  it('shows the error state on a failed first load, and "Try again" loads again', async () => {
    backend.on('GET', '/video-subjects', { status: 500, json: { message: 'down' } }, { json: FIVE });
    open();
    expect(await screen.findByText('The videos did not load')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Try again' }));
    expect(screen.getByRole('progressbar', { name: 'Loading the video subjects' })).toBeTruthy();
    await screen.findByRole('list');
    expect(cards()).toHaveLength(5);
    expect(screen.queryByText('The videos did not load')).toBeNull();
    expect(backend.to('GET', '/video-subjects')).toHaveLength(2);
  });

  it('keeps the shown subjects when a pull-to-refresh fails, and takes the new ones when it works', async () => {
    backend.on('GET', '/video-subjects', { json: FIVE }, { networkError: 'Failed to fetch' }, { json: FIVE.slice(0, 2) });
    open();
    await screen.findByRole('list');

    await pullDown();
    await waitUntil(() => {
      expect(screen.queryByRole('progressbar', { name: 'Refreshing' })).toBeNull();
    });
    expect(backend.to('GET', '/video-subjects')).toHaveLength(2);
    expect(cards()).toHaveLength(5);
    expect(screen.queryByText('The videos did not load')).toBeNull();

    await pullDown();
    await waitUntil(() => {
      expect(cards()).toHaveLength(2);
    });
  });
});

describe('VideoLibraryScreen grid', () => {
  it('lays five subjects out in two columns with one blank card, and searches them', async () => {
    backend.on('GET', '/video-subjects', { json: FIVE });
    open();
    await screen.findByRole('list');
    expect(grid().style.gridTemplateColumns).toBe('repeat(2, minmax(0, 1fr))');
    expect(cards()).toHaveLength(5);
    expect(blanks()).toBe(1);

    const search = screen.getByPlaceholderText('Find a subject');
    expect(screen.queryByRole('button', { name: 'Clear search' })).toBeNull();
    fireEvent.change(search, { target: { value: '  MATH ' } });
    expect(cards().map((card) => card.getAttribute('aria-label'))).toEqual(['Mathematics. 4 topics · 12 videos', 'Further Mathematics. Video lessons']);
    expect(blanks()).toBe(0);

    fireEvent.change(search, { target: { value: 'Tolstoy' } });
    expect(screen.queryByRole('list')).toBeNull();
    expect(screen.getByText('No subject by that name')).toBeTruthy();
    expect(screen.getByText('Try another name.')).toBeTruthy();

    fireEvent.click(screen.getByRole('button', { name: 'Clear search' }));
    expect((search as HTMLInputElement).value).toBe('');
    expect(cards()).toHaveLength(5);
    expect(screen.queryByRole('button', { name: 'Clear search' })).toBeNull();
  });

  it('hides the search box for four subjects or fewer', async () => {
    backend.on('GET', '/video-subjects', { json: FIVE.slice(0, 4) });
    open();
    await screen.findByRole('list');
    expect(screen.queryByPlaceholderText('Find a subject')).toBeNull();
    expect(blanks()).toBe(0);
  });

  it('stops filtering when a reload leaves too few subjects for the search box', async () => {
    backend.on('GET', '/video-subjects', { json: FIVE }, { json: FIVE.slice(0, 3) });
    open();
    await screen.findByRole('list');
    fireEvent.change(screen.getByPlaceholderText('Find a subject'), { target: { value: 'Tolstoy' } });
    expect(screen.getByText('No subject by that name')).toBeTruthy();
    await pullDown(screen.getByText('No subject by that name'));
    await waitUntil(() => {
      expect(screen.queryByPlaceholderText('Find a subject')).toBeNull();
    });
    expect(cards()).toHaveLength(3);
  });

  it('lays the grid out afresh when the window is resized', async () => {
    setWidth(1200);
    backend.on('GET', '/video-subjects', { json: FIVE });
    open();
    await screen.findByRole('list');
    expect(grid().style.gridTemplateColumns).toBe('repeat(4, minmax(0, 1fr))');
    expect(blanks()).toBe(3);
    act(() => {
      setWidth(900);
      window.dispatchEvent(new Event('resize'));
    });
    expect(grid().style.gridTemplateColumns).toBe('repeat(3, minmax(0, 1fr))');
    expect(blanks()).toBe(1);
  });

  it('labels each card with its meta line and opens the subject\u2019s topics', async () => {
    backend.on('GET', '/video-subjects', { json: FIVE });
    open();
    await screen.findByRole('list');
    expect(cards().map((card) => card.getAttribute('aria-label'))).toEqual([
      'Mathematics. 4 topics · 12 videos',
      'Physics. 1 topic · 1 video',
      'Chemistry. Videos coming soon',
      'Biology. Cells and life',
      'Further Mathematics. Video lessons',
    ]);
    fireEvent.click(screen.getByRole('button', { name: 'Physics. 1 topic · 1 video' }));
    expect(navigate).toHaveBeenCalledWith('VideoTopics', { subjectId: '2', subjectName: 'Physics' });
  });

  it('says the lessons are on the way when there are no subjects', async () => {
    backend.on('GET', '/video-subjects', { json: [] });
    open();
    expect(await screen.findByText('Video lessons are on the way')).toBeTruthy();
    expect(screen.getByText('Pull down to check again later.')).toBeTruthy();
    expect(screen.queryByRole('list')).toBeNull();
  });
});
