import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { useEffect } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Navigation } from '../../shell/navigation/StackNavigator';
import { resumeStore } from '../../shell/storage/resumeStore';
import { resetLocalState } from '../../shell/testing/localState';
import { type ScriptedFetch, type ScriptedReply, scriptedFetch } from '../../shell/testing/scriptedFetch';
import { showToast } from '../../shell/toast';
import type { VideoLesson } from './player/videoRules';
import { VideoTopicsScreen } from './VideoTopicsScreen';
import { waitUntil } from '../../shell/testing/wait';

vi.mock('../../shell/toast', () => ({ showToast: vi.fn() }));
vi.mock('../../shell/session/presence', () => ({ setBusy: vi.fn() }));

// The fake player names the lesson it shows; on closing it saves the share the test set, as the
// real player's closing save would.
const fake = vi.hoisted(() => ({ shown: [] as string[], closingShare: null as number | null, saving: null as Promise<void> | null }));
vi.mock('./player/LessonPlayer', () => ({
  LessonPlayer: ({ video }: { video: VideoLesson }) => {
    useEffect(() => {
      fake.shown.push(video.title);
      return () => {
        if (fake.closingShare !== null) {
          fake.saving = resumeStore.saveMediaPosition({ kind: 'video', itemId: video.id, title: video.title, position: 0, total: 100, progress: fake.closingShare });
        }
      };
    }, [video]);
    return <div data-testid="player">{video.title}</div>;
  },
  closingSavesSettled: () => fake.saving ?? Promise.resolve(),
}));

const ID = 'dQw4w9WgXcQ';
const UNITS = { id: 't1', title: 'Units', videos: [] };
const MOTION = {
  id: 't2',
  title: 'Motion',
  description: 'Speed and velocity',
  videos: [
    { id: 1, title: 'Frames of reference', youtubeUrl: '' },
    { id: 2, title: 'Speed', youtubeUrl: ID, duration: 61, description: 'How fast' },
    { id: 3, title: 'Velocity', youtubeUrl: `https://youtu.be/${ID}` },
    { id: 4, title: 'Acceleration', youtubeUrl: ID },
  ],
};
const LIBRARY = '/video-subjects/s1/library';

let backend: ScriptedFetch;

beforeEach(async () => {
  await resetLocalState();
  backend = scriptedFetch();
  vi.stubGlobal('fetch', backend.fetch);
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  vi.mocked(showToast).mockClear();
  fake.shown = [];
  fake.closingShare = null;
  fake.saving = null;
});

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

function open(params: { subjectId?: string; subjectName?: string } = { subjectId: 's1', subjectName: 'Physics' }) {
  const goBack = vi.fn();
  const navigation = { navigate: vi.fn(), goBack, canGoBack: () => true } as unknown as Navigation;
  render(<VideoTopicsScreen navigation={navigation} route={{ key: 'VideoTopics-1', name: 'VideoTopics', params }} />);
  return goBack;
}

const saveShare = (itemId: number, progress: number) => resumeStore.saveMediaPosition({ kind: 'video', itemId, title: `Lesson ${String(itemId)}`, position: 0, total: 100, progress });

const topicCard = (title: string) => screen.getByRole('region', { name: title });

/** The state line of a lesson row, the row's last line. */
function stateLine(label: string | RegExp) {
  const row = within(topicCard('Motion')).getByRole('button', { name: label });
  const lines = row.querySelectorAll(':scope > span > span');
  return lines[lines.length - 1] as HTMLElement;
}

async function pullDown() {
  const view = topicCard('Motion');
  fireEvent.touchStart(view, { touches: [{ clientY: 0 }] });
  fireEvent.touchMove(view, { touches: [{ clientY: 200 }] });
  await act(async () => {
    fireEvent.touchEnd(view);
    await Promise.resolve();
  });
}

const refreshDone = () =>
  waitUntil(() => {
    expect(screen.queryByRole('progressbar', { name: 'Refreshing' })).toBeNull();
  });

describe('VideoTopicsScreen list', () => {
  it('heads the list with the counts and numbers each topic with its line', async () => {
    backend.on('GET', LIBRARY, { json: { topics: [UNITS, MOTION] } });
    const goBack = open();
    expect(screen.getByRole('progressbar', { name: 'Loading the lessons' })).toBeTruthy();
    expect(await screen.findByText('2 topics · 4 lessons')).toBeTruthy();
    expect(screen.getByRole('heading', { name: 'Physics' })).toBeTruthy();
    expect(screen.getByText('Video lessons')).toBeTruthy();
    expect(within(topicCard('Units')).getByText('Lessons coming soon')).toBeTruthy();
    expect(within(topicCard('Motion')).getByText('4 lessons · Speed and velocity')).toBeTruthy();
    expect(within(topicCard('Motion')).getByText('2')).toBeTruthy();
    expect(within(topicCard('Motion')).getAllByRole('button').map((row) => row.getAttribute('aria-label'))).toEqual([
      'Play Frames of reference',
      'Play Speed, 1:01',
      'Play Velocity',
      'Play Acceleration',
    ]);
    expect(screen.getByRole('note').textContent).toBe("Some lessons aren't available right now. Pull down to refresh.");
    fireEvent.click(screen.getByRole('button', { name: 'Go back' }));
    expect(goBack).toHaveBeenCalled();
  });

  it('plays the first available lesson of the first topic that has one, with its topic as the playlist', async () => {
    backend.on('GET', LIBRARY, { json: { topics: [UNITS, MOTION] } });
    open();
    fireEvent.click(await screen.findByRole('button', { name: 'Play the first lesson' }));
    const sheet = screen.getByRole('dialog', { name: 'Speed' });
    expect(fake.shown).toEqual(['Speed']);
    expect(within(sheet).getByText('NOW PLAYING · MOTION')).toBeTruthy();
    expect(within(sheet).getByText('Lesson 2 of 4')).toBeTruthy();
  });

  it('has neither the play button nor the notice when every lesson is available', async () => {
    backend.on('GET', LIBRARY, { json: { topics: [{ ...MOTION, videos: MOTION.videos.slice(1) }] } });
    open();
    await screen.findByText('1 topic · 3 lessons');
    expect(screen.getByRole('button', { name: 'Play the first lesson' })).toBeTruthy();
    expect(screen.queryByRole('note')).toBeNull();
  });

  it('has no play button when no lesson is available yet', async () => {
    backend.on('GET', LIBRARY, { json: { topics: [UNITS, { ...MOTION, videos: MOTION.videos.slice(0, 1) }] } });
    open();
    await screen.findByText('2 topics · 1 lesson');
    expect(screen.queryByRole('button', { name: 'Play the first lesson' })).toBeNull();
    expect(screen.getByRole('note')).toBeTruthy();
  });

  it.each<[string, ScriptedReply]>([
    ['a reply without topics', { json: { subject: 'Physics' } }],
    ['topics that are not a list', { json: { topics: { t1: UNITS } } }],
  ])('shows "No lessons here yet" for %s', async (_case, reply) => {
    backend.on('GET', LIBRARY, reply);
    open();
    expect(await screen.findByText('No lessons here yet')).toBeTruthy();
    expect(screen.getByText('Pull down to check again later.')).toBeTruthy();
  });

  it('asks for nothing and shows no lessons without a subject', async () => {
    open({});
    expect(await screen.findByText('No lessons here yet')).toBeTruthy();
    expect(screen.getByRole('heading', { name: 'Videos' })).toBeTruthy();
    expect(backend.requests).toEqual([]);
  });

  it('loads each topic\u2019s lessons when the subject has no library path', async () => {
    backend
      .on('GET', LIBRARY, { status: 404, json: { message: "This video library isn't available." } })
      .on('GET', '/video-topics', { json: [{ id: 't1', title: 'Units' }, { id: 't2', title: 'Motion' }] })
      .on('GET', '/video-tutorials', (request) => ({ json: request.query === 'topicId=t2' ? MOTION.videos : { none: true } }));
    open();
    expect(await screen.findByText('2 topics · 4 lessons')).toBeTruthy();
    expect(backend.to('GET', '/video-topics').map((request) => request.query)).toEqual(['subjectId=s1']);
    expect(backend.to('GET', '/video-tutorials').map((request) => request.query).sort()).toEqual(['topicId=t1', 'topicId=t2']);
    expect(within(topicCard('Units')).getByText('Lessons coming soon')).toBeTruthy();
    expect(within(topicCard('Motion')).getAllByRole('button')).toHaveLength(4);
  });
});

describe('VideoTopicsScreen loading failures', () => {
  it('shows the error state, and "Try again" loads again', async () => {
    backend.on('GET', LIBRARY, { status: 500, json: { message: 'down' } }, { json: { topics: [MOTION] } });
    open();
    expect(await screen.findByText('The videos did not load')).toBeTruthy();
    // Only a missing library path falls back to the topic list.
    expect(backend.to('GET', '/video-topics')).toEqual([]);
    fireEvent.click(screen.getByRole('button', { name: 'Try again' }));
    expect(await screen.findByText('1 topic · 4 lessons')).toBeTruthy();
  });

  it('keeps the shown topics when a pull-to-refresh fails, and reads the shares again on one that works', async () => {
    backend.on('GET', LIBRARY, { json: { topics: [MOTION] } }, { networkError: 'Failed to fetch' }, { json: { topics: [MOTION] } });
    open();
    await screen.findByText('1 topic · 4 lessons');

    await pullDown();
    await refreshDone();
    expect(backend.to('GET', LIBRARY)).toHaveLength(2);
    expect(screen.getByText('1 topic · 4 lessons')).toBeTruthy();
    expect(screen.queryByText('The videos did not load')).toBeNull();

    await saveShare(2, 0.5);
    await pullDown();
    await refreshDone();
    expect(stateLine('Play Speed, 1:01').textContent).toBe('50% watched');
  });
});

describe('VideoTopicsScreen rows', () => {
  it('reads each row\u2019s state line from the stored shares', async () => {
    await saveShare(2, 0.5);
    await saveShare(3, 0.97);
    await saveShare(4, 0.01);
    backend.on('GET', LIBRARY, { json: { topics: [MOTION] } });
    open();
    await screen.findByText('1 topic · 4 lessons');
    const number = within(topicCard('Motion')).getByText('1');
    expect(stateLine('Play Frames of reference').textContent).toBe('Not available yet');
    expect(stateLine('Play Speed, 1:01').textContent).toBe('50% watched');
    expect(stateLine('Play Velocity').textContent).toBe('Watched');
    expect(stateLine('Play Acceleration').textContent).toBe('Tap to play');
    // The subject's colour marks the watched lines only.
    expect(stateLine('Play Speed, 1:01').style.color).toBe(number.style.color);
    expect(stateLine('Play Velocity').style.color).toBe(number.style.color);
    expect(stateLine('Play Acceleration').style.color).not.toBe(number.style.color);
  });

  it('explains an unavailable lesson instead of opening it', async () => {
    backend.on('GET', LIBRARY, { json: { topics: [MOTION] } });
    open();
    fireEvent.click(await screen.findByRole('button', { name: 'Play Frames of reference' }));
    expect(showToast).toHaveBeenCalledWith({ type: 'info', text1: "This lesson isn't available yet", text2: 'Pull down to refresh, or try another one.' });
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(fake.shown).toEqual([]);
  });

  it('shows the new share after the sheet closes, without asking for the topics again', async () => {
    await saveShare(3, 0.3);
    backend.on('GET', LIBRARY, { json: { topics: [MOTION] } });
    open();
    fireEvent.click(await screen.findByRole('button', { name: 'Play Velocity' }));
    const sheet = screen.getByRole('dialog', { name: 'Velocity' });
    expect(within(sheet).getByText('More in Motion')).toBeTruthy();

    fake.closingShare = 0.8;
    fireEvent.click(within(sheet).getByRole('button', { name: 'Close video' }));
    await waitUntil(() => {
      expect(screen.queryByRole('dialog')).toBeNull();
    });
    await waitUntil(() => {
      expect(stateLine('Play Velocity').textContent).toBe('80% watched');
    });
    expect(backend.to('GET', LIBRARY)).toHaveLength(1);
  });
});
