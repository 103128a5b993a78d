import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiError } from '../shell/session/apiClient';
import type { Navigation, ScreenProps } from '../shell/navigation/StackNavigator';
import { ToastHost } from '../shell/toast';
import { type DownloadsServices, OfflineDownloadsScreen } from './OfflineDownloadsScreen';
import type { OutboxSummary } from './offlineQuiz';
import type { FlushReport, RefusedEntry } from './offlineQuizRules';
import { OFFLINE_PACK_FORMAT_VERSION, type OfflinePackEntry, type PackIndex } from './packRules';
import type { AvailablePack, DownloadProgress } from './packStore';
import { waitUntil } from '../shell/testing/wait';

const entry = (subjectId: number, name: string, extra: Partial<OfflinePackEntry> = {}): OfflinePackEntry => ({
  subjectId,
  name,
  version: 'v1',
  count: 10,
  formatVersion: OFFLINE_PACK_FORMAT_VERSION,
  savedAt: '2026-01-05T09:00:00.000Z',
  bytes: 2048,
  images: 0,
  imageNames: [],
  bank: { years: [], papers: {}, counts: {}, total: 10 },
  ...extra,
});

const SUBJECTS: AvailablePack[] = [
  { subjectId: 1, name: 'Use of English', count: 72, version: 'v1' },
  { subjectId: 2, name: 'Mathematics', count: 76, version: 'v1' },
  { subjectId: 3, name: 'Physics', count: 67, version: 'v1' },
];

/** The services over an index in memory; each download waits until the test lets it finish. */
function fakeServices(initial: PackIndex, available: Promise<{ packs: AvailablePack[] }>) {
  let index = { ...initial };
  const listeners = new Set<(next: PackIndex) => void>();
  const publish = (next: PackIndex) => {
    index = next;
    for (const listener of listeners) listener(index);
  };
  const running: { subjectId: number; report: (p: DownloadProgress) => void; finish: (extra?: Partial<OfflinePackEntry>) => void; fail: (e: Error) => void }[] = [];
  const services: DownloadsServices = {
    getIndex: () => Promise.resolve(index),
    onPacksChange: (listener) => {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    fetchAvailable: () => available,
    downloadPack: (subjectId, onProgress) =>
      new Promise((resolve, reject) => {
        const id = Number(subjectId);
        running.push({
          subjectId: id,
          report: (progress) => onProgress?.(progress),
          finish: (extra: Partial<OfflinePackEntry> = {}) => {
            const made = entry(id, SUBJECTS.find((s) => s.subjectId === id)?.name ?? '', extra);
            publish({ ...index, [String(id)]: made });
            resolve(made);
          },
          fail: reject,
        });
      }),
    removePack: vi.fn((subjectId) => {
      const next = { ...index };
      Reflect.deleteProperty(next, String(subjectId));
      publish(next);
      return Promise.resolve();
    }),
    outboxSummary: vi.fn(() => Promise.resolve<OutboxSummary>({ pending: 0, unknownAccount: 0, refused: [] })),
    dismissRefused: vi.fn(() => Promise.resolve()),
    sendNow: vi.fn(() => Promise.resolve<FlushReport>({ accepted: 0, refused: 0, failure: 'offline' })),
  };
  return { services, running };
}

const navigation = { goBack: vi.fn() } as unknown as Navigation;
const props = (services: DownloadsServices) =>
  ({ navigation, route: { key: 'OfflineDownloads-1', name: 'OfflineDownloads', params: undefined }, services }) as ScreenProps<'OfflineDownloads'> & { services: DownloadsServices };

function open(services: DownloadsServices) {
  render(
    <>
      <OfflineDownloadsScreen {...props(services)} />
      <ToastHost />
    </>,
  );
}

const row = (name: string) => within(screen.getByRole('listitem', { name }));

beforeEach(() => {
  vi.clearAllMocks();
});

describe('the downloads screen', () => {
  it('runs downloads one at a time: the second and third wait until the first ends, a failure does not stop the rest', async () => {
    const { services, running } = fakeServices({}, Promise.resolve({ packs: SUBJECTS }));
    open(services);
    expect(await screen.findByRole('button', { name: 'Download all (3)' })).toBeTruthy();
    for (const name of ['English', 'Mathematics', 'Physics']) fireEvent.click(screen.getByRole('button', { name: `Download ${name}` }));
    await waitUntil(() => {
      expect(running.map((r) => r.subjectId)).toEqual([1]);
    });
    expect(row('Mathematics').getByText('Waiting…')).toBeTruthy();
    expect(row('Physics').getByText('Waiting…')).toBeTruthy();
    expect(screen.queryByRole('button', { name: /Download all/ })).toBeNull();

    act(() => {
      running[0]?.report({ stage: 'pictures', done: 1, total: 4, failed: 1 });
    });
    expect(row('English').getByText('Saving diagrams 1 of 4 · 1 not saved')).toBeTruthy();
    expect(row('English').getByRole('progressbar', { name: 'English diagrams' }).getAttribute('aria-valuenow')).toBe('50');

    await act(async () => {
      running[0]?.fail(new Error('The download was empty. Try again.'));
      await Promise.resolve();
    });
    expect(await screen.findByText('English did not download')).toBeTruthy();
    expect(screen.getByText('The download was empty. Try again.')).toBeTruthy();
    expect(row('English').getByText('Not downloaded')).toBeTruthy();
    await waitUntil(() => {
      expect(running.map((r) => r.subjectId)).toEqual([1, 2]);
    });
    expect(row('Physics').getByText('Waiting…')).toBeTruthy();

    await act(async () => {
      running[1]?.finish({ imagesNotSaved: 2 });
      await Promise.resolve();
    });
    expect(await screen.findByText('Mathematics is ready offline')).toBeTruthy();
    expect(screen.getByText('2 diagrams were not saved and will show only online.')).toBeTruthy();
    expect(row('Mathematics').getByText('Downloaded · 2 KB · 2 diagrams not saved')).toBeTruthy();
    await waitUntil(() => {
      expect(running.map((r) => r.subjectId)).toEqual([1, 2, 3]);
    });
    expect(screen.getByText('1 subject on this phone · 2 KB')).toBeTruthy();
  });

  it('offline, lists the stored packs as downloaded with their remove buttons, and no "Download all"', async () => {
    const { services } = fakeServices(
      { '2': entry(2, 'Mathematics'), '5': entry(5, 'Biology', { formatVersion: 1 }), '6': entry(6, 'Economics') },
      Promise.reject(new TypeError('Failed to fetch')),
    );
    open(services);
    expect(await screen.findByText("You're offline")).toBeTruthy();
    expect(screen.getByText('3 subjects on this phone · 6 KB')).toBeTruthy();
    expect(row('Biology').getByText('Update required for offline equations and full question coverage')).toBeTruthy();
    expect(row('Biology').getByRole<HTMLButtonElement>('button', { name: 'Update Biology' }).disabled).toBe(true);
    expect(screen.queryByRole('button', { name: /Download all/ })).toBeNull();
    fireEvent.click(row('Mathematics').getByRole('button', { name: 'Remove Mathematics from this phone' }));
    expect(services.removePack).toHaveBeenCalledWith(2);
    expect(await screen.findByText('2 subjects on this phone · 4 KB')).toBeTruthy();
    expect(screen.queryByRole('listitem', { name: 'Mathematics' })).toBeNull();
  });

  it('stays online after an HTTP failure, falling back to the stored packs', async () => {
    const { services } = fakeServices({ '2': entry(2, 'Mathematics', { formatVersion: 1 }) }, Promise.reject(new ApiError('down', 500, null)));
    open(services);
    await screen.findByRole('listitem', { name: 'Mathematics' });
    expect(screen.getByText("You're online")).toBeTruthy();
    expect(row('Mathematics').getByRole<HTMLButtonElement>('button', { name: 'Update Mathematics' }).disabled).toBe(false);
  });

  it('says when nothing can be listed', async () => {
    const { services } = fakeServices({}, Promise.reject(new TypeError('Failed to fetch')));
    open(services);
    expect(await screen.findByText('Connect to the internet to see subjects you can download.')).toBeTruthy();
  });

  it('"Save now" sends the waiting quizzes, says what happened, and the status card follows what the send found', async () => {
    const { services } = fakeServices({}, Promise.resolve({ packs: SUBJECTS }));
    vi.mocked(services.outboxSummary).mockResolvedValue({ pending: 2, unknownAccount: 0, refused: [] });
    open(services);
    fireEvent.click(await screen.findByRole('button', { name: /2 offline quizzes to save · Save now/ }));
    expect(services.sendNow).toHaveBeenCalledTimes(1);
    expect(await screen.findByText('Not saved yet')).toBeTruthy();
    expect(screen.getByText('Connect to the internet and try again.')).toBeTruthy();
    expect(screen.getByText("You're offline")).toBeTruthy();

    vi.mocked(services.sendNow).mockResolvedValue({ accepted: 0, refused: 0, failure: 'server' });
    fireEvent.click(screen.getByRole('button', { name: /Save now/ }));
    expect(await screen.findByText('The server could not take them just now. They are sent again by themselves, or press Save now later.')).toBeTruthy();
    expect(screen.getByText("You're online")).toBeTruthy();

    vi.mocked(services.sendNow).mockResolvedValue({ accepted: 2, refused: 0, failure: null });
    vi.mocked(services.outboxSummary).mockResolvedValue({ pending: 0, unknownAccount: 0, refused: [] });
    fireEvent.click(screen.getByRole('button', { name: /Save now/ }));
    expect(await screen.findByText('2 offline quizzes saved to your account')).toBeTruthy();
    expect(screen.queryByRole('button', { name: /Save now/ })).toBeNull();
  });

  it('promises without data only what this build has', async () => {
    const { services } = fakeServices({}, Promise.resolve({ packs: SUBJECTS }));
    open(services);
    await screen.findByRole('button', { name: 'Download all (3)' });
    expect(screen.getByText('Guess the Country')).toBeTruthy();
    expect(screen.queryByText(/Guess the Car/)).toBeNull();
  });

  it('shows the results kept on the device: refused ones with the reason until dismissed, and those of no account', async () => {
    const refused: RefusedEntry = {
      clientQuizId: 'c1',
      account: '7',
      mode: 'exam',
      subjects: [{ subjectId: 1, year: null, numberOfQuestions: 10 }, { subjectId: 2, year: null, numberOfQuestions: 10 }],
      questions: [],
      answers: {},
      startedAt: '2026-01-05T09:00:00.000Z',
      endedAt: '2026-01-05T09:30:00.000Z',
      durationInMinutes: 30,
      timeSpentPerSubject: {},
      names: { '1': 'Use of English' },
      reason: 'questions lists a question that is not in its subjects',
      refusedAt: '2026-01-05T10:00:00.000Z',
    };
    const { services } = fakeServices({ '2': entry(2, 'Mathematics') }, Promise.resolve({ packs: SUBJECTS }));
    vi.mocked(services.outboxSummary).mockResolvedValue({ pending: 0, unknownAccount: 2, refused: [refused] });
    open(services);
    const title = 'Mock exam · English, Mathematics · 5 Jan 2026';
    const item = within(await screen.findByRole('listitem', { name: title }));
    expect(item.getByText('questions lists a question that is not in its subjects')).toBeTruthy();
    expect(screen.getByText('2 offline quizzes were finished with no account signed in. They stay on this device and are not sent to any account.')).toBeTruthy();
    fireEvent.click(item.getByRole('button', { name: `Dismiss ${title}` }));
    expect(services.dismissRefused).toHaveBeenCalledWith('c1');
    await waitUntil(() => {
      expect(screen.queryByRole('region', { name: 'Not saved to your account' })).toBeNull();
    });
  });
});
