import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { type ActivityEvent, createActivityTracker, queuedEvent } from './activityTracker';
import { storage } from './storage';
import { advance, flushIo, useFakeClock } from '../testing/clock';
import { failStorage, resetLocalState } from '../testing/localState';
import { scriptedFetch, type ScriptedFetch } from '../testing/scriptedFetch';
import { manualVisibility } from '../testing/visibility';

let backend: ScriptedFetch;
const AT = '2026-01-05T09:00:00.000Z';

beforeEach(async () => {
  await resetLocalState();
  backend = scriptedFetch();
  vi.stubGlobal('fetch', backend.fetch);
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  useFakeClock(Date.parse(AT));
});
afterEach(() => {
  vi.useRealTimers();
});

const event = (n: number): ActivityEvent => ({ kind: 'pdf', itemId: n, title: `Doc ${String(n)}`, seconds: 30 });
const queued = async () => JSON.parse((await storage.getItem('activity.queue')) ?? '[]') as { itemId: string }[];
const queueOf = (count: number, from = 0) => Array.from({ length: count }, (_, n) => ({ ...event(from + n), itemId: String(from + n), at: AT }));
const sentIds = () => backend.to('POST', '/activity').map((request) => (request.body as { events: { itemId: string }[] }).events.map((e) => e.itemId));

describe('what is queued', () => {
  it.each<[string, ActivityEvent, object | null]>([
    ['4.4 s without a count is dropped', { kind: 'pdf', itemId: 1, seconds: 4.4 }, null],
    ['4.5 s is queued as 5 s', { kind: 'pdf', itemId: 1, seconds: 4.5 }, { seconds: 5 }],
    ['0 s with a count of 3 is queued', { kind: 'flashcards', itemId: 'deck', title: 'Flashcards', seconds: 0, count: 3 }, { seconds: 0, count: 3 }],
    ['unreadable seconds count as 0', { kind: 'game', itemId: 'survival', seconds: 'long' }, null],
    ['item id 0 is queued as "0"', { kind: 'video', itemId: 0, seconds: 12 }, { itemId: '0' }],
    ['no item id is dropped', { kind: 'video', itemId: undefined, seconds: 12 }, null],
    ['no kind is dropped', { kind: '', itemId: 3, seconds: 12 }, null],
    ['extra fields travel unchanged', { kind: 'pdf', itemId: 3, seconds: 9, subjectId: 4, chapter: 'II' }, { subjectId: 4, chapter: 'II', at: AT }],
  ])('%s', (_name, input, expected) => {
    const result = queuedEvent(input, AT);
    if (expected === null) expect(result).toBeNull();
    else expect(result).toMatchObject(expected);
  });

  it('keeps the newest 300 events: a 301st pushes the oldest out', async () => {
    await storage.setItem('activity.queue', JSON.stringify(queueOf(300)));
    await createActivityTracker().trackActivity(event(300));
    const queue = await queued();
    expect(queue).toHaveLength(300);
    expect(queue[0]?.itemId).toBe('1');
    expect(queue[299]?.itemId).toBe('300');
  });
});

describe('uploading', () => {
  it('sends 120 events as 50, 50 and 20, in queue order', async () => {
    await storage.setItem('activity.queue', JSON.stringify(queueOf(120)));
    backend.on('POST', '/activity', { json: { ok: true } });
    await createActivityTracker().flushActivity();
    expect(sentIds().map((ids) => ids.length)).toEqual([50, 50, 20]);
    expect(sentIds().flat()).toEqual(queueOf(120).map((e) => e.itemId));
    expect(await queued()).toEqual([]);
  });

  it('stops at a failed batch and keeps it with everything after it', async () => {
    await storage.setItem('activity.queue', JSON.stringify(queueOf(120)));
    backend.on('POST', '/activity', { json: {} }, { status: 503, json: {} });
    await createActivityTracker().flushActivity();
    expect(backend.to('POST', '/activity')).toHaveLength(2);
    const queue = await queued();
    expect(queue).toHaveLength(70);
    expect(queue[0]?.itemId).toBe('50');
  });

  it('keeps events queued while a batch is on its way, and runs one flush at a time', async () => {
    await storage.setItem('activity.queue', JSON.stringify(queueOf(60)));
    let answer: () => void = () => undefined;
    backend.on(
      'POST',
      '/activity',
      () =>
        new Promise((resolve) => {
          answer = () => {
            resolve({ json: {} });
          };
        }),
      { json: {} },
    );
    const tracker = createActivityTracker();
    const flushing = tracker.flushActivity();
    await flushIo();
    await tracker.flushActivity();
    await tracker.trackActivity(event(500));
    await tracker.trackActivity(event(501));
    answer();
    await flushing;
    expect(sentIds()).toEqual([queueOf(50).map((e) => e.itemId), [...queueOf(10, 50).map((e) => e.itemId), '500', '501']]);
    expect(await queued()).toEqual([]);
  });

  it('sends 3 s after the latest event: two events 2 s apart go up together', async () => {
    backend.on('POST', '/activity', { json: {} });
    const tracker = createActivityTracker();
    await tracker.trackActivity(event(1));
    await advance(2000);
    await tracker.trackActivity(event(2));
    await advance(2900);
    expect(backend.requests).toEqual([]);
    await advance(200);
    expect(sentIds()).toEqual([['1', '2']]);
  });

  it('leaves the queue alone when the store cannot be read', async () => {
    await storage.setItem('activity.queue', JSON.stringify(queueOf(3)));
    failStorage('getItem');
    await createActivityTracker().flushActivity();
    expect(backend.requests).toEqual([]);
    vi.restoreAllMocks();
    expect(await queued()).toHaveLength(3);
  });
});

describe('sync and reads', () => {
  it('starts once, sends at once and again each time the page becomes visible', async () => {
    await storage.setItem('activity.queue', JSON.stringify(queueOf(1)));
    backend.on('POST', '/activity', { json: {} });
    const visibility = manualVisibility(true);
    const tracker = createActivityTracker({ visibility });
    tracker.startActivitySync();
    tracker.startActivitySync();
    expect(visibility.listenerCount()).toBe(1);
    await flushIo();
    expect(backend.requests).toHaveLength(1);

    await storage.setItem('activity.queue', JSON.stringify(queueOf(1, 7)));
    visibility.set(false);
    await flushIo();
    expect(backend.requests).toHaveLength(1);
    visibility.set(true);
    await flushIo();
    expect(sentIds()).toEqual([['0'], ['7']]);
  });

  it('flushes before reading the progress summary, and passes a failing read on', async () => {
    await storage.setItem('activity.queue', JSON.stringify(queueOf(2)));
    backend.on('POST', '/activity', { networkError: 'Failed to fetch' }).on('GET', '/activity/progress', { json: { streak: 4 } }, { status: 500, json: { message: 'Down' } });
    const tracker = createActivityTracker();
    expect(await tracker.getProgress()).toEqual({ streak: 4 });
    expect(backend.requests.map((request) => request.method)).toEqual(['POST', 'GET']);
    await expect(tracker.getProgress()).rejects.toMatchObject({ status: 500, message: 'Down' });
  });

  it.each<[string, object, unknown[]]>([
    ['the reply items', { json: { items: [{ kind: 'pdf', itemId: 1 }] } }, [{ kind: 'pdf', itemId: 1 }]],
    ['an empty list for a reply without a list', { json: { items: 'none' } }, []],
    ['an empty list on failure', { networkError: 'offline' }, []],
  ])('reads the remote resume points: %s', async (_name, reply, expected) => {
    backend.on('GET', '/activity/resume', reply);
    expect(await createActivityTracker().getRemoteResumePoints()).toEqual(expected);
  });
});
