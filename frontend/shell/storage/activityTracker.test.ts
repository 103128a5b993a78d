import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { type ActivityEvent, createActivityTracker, queuedEvent, sendable } from './activityTracker';
import { storage } from './storage';
import { authService } from '../session/authService';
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
  await authService.saveSession({ id: 'ada', token: 'ada-token' });
});
afterEach(() => {
  vi.useRealTimers();
});

const event = (n: number): ActivityEvent => ({ kind: 'pdf', itemId: n, title: `Doc ${String(n)}`, seconds: 30 });
const queued = async () => JSON.parse((await storage.getItem('activity.queue')) ?? '[]') as { itemId: string }[];
const queueOf = (count: number, from = 0, account = 'ada') => Array.from({ length: count }, (_, n) => ({ ...event(from + n), itemId: String(from + n), at: AT, account }));
/** The first batch's reply waits for the returned call; later batches get `then`. */
function holdFirstBatch(then: object): () => void {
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
    then,
  );
  return () => {
    answer();
  };
}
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
    ['a kind the backend does not know is dropped', { kind: 'note', itemId: 3, seconds: 30 }, null],
    ['a whole day is queued', { kind: 'video', itemId: 3, seconds: 86400 }, { seconds: 86400 }],
    ['more than a day is dropped', { kind: 'video', itemId: 3, seconds: 86401 }, null],
    ['negative seconds are dropped even with a count', { kind: 'game', itemId: 'survival', seconds: -6, count: 4 }, null],
  ])('%s', (_name, input, expected) => {
    const result = queuedEvent(input, AT);
    if (expected === null) expect(result).toBeNull();
    else expect(result).toMatchObject(expected);
  });

  it.each<[string, Record<string, unknown>, boolean]>([
    ['a full event', { kind: 'pdf', itemId: '3', title: 'Doc', seconds: 30, count: 2, position: 4, total: 9, progress: 0.4, url: 'https://x.test/a.pdf', at: AT }, true],
    ['empty optional fields', { kind: 'video', itemId: 3, title: null, seconds: null, position: null, total: null, progress: null }, true],
    ['an unknown kind', { kind: 'notes', itemId: '3', seconds: 30 }, false],
    ['no item id', { kind: 'pdf', seconds: 30 }, false],
    ['an item id that is neither text nor a number', { kind: 'pdf', itemId: { id: 3 }, seconds: 30 }, false],
    ['seconds below 0', { kind: 'pdf', itemId: '3', seconds: -1 }, false],
    ['seconds above a day', { kind: 'pdf', itemId: '3', seconds: 86401 }, false],
    ['seconds as text', { kind: 'pdf', itemId: '3', seconds: '30' }, false],
    ['a title that is not text', { kind: 'pdf', itemId: '3', seconds: 30, title: 5 }, false],
    ['an address that is not text', { kind: 'pdf', itemId: '3', seconds: 30, url: ['x'] }, false],
    ['a time that is not text', { kind: 'pdf', itemId: '3', seconds: 30, at: 1700000000 }, false],
    ['a progress that is not a number', { kind: 'pdf', itemId: '3', seconds: 30, progress: 'half' }, false],
    ['a count that is not a number', { kind: 'game', itemId: 'survival', seconds: 0, count: '10' }, false],
  ])('whether the backend can take %s', (_name, stored, expected) => {
    expect(sendable(stored)).toBe(expected);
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
    const answer = holdFirstBatch({ json: {} });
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

  it('keeps the unsent events when the 300 cap trims the head while a batch is on its way', async () => {
    await storage.setItem('activity.queue', JSON.stringify(queueOf(300)));
    const answer = holdFirstBatch({ status: 503, json: {} });
    const tracker = createActivityTracker();
    const flushing = tracker.flushActivity();
    await flushIo();
    // Ten newer events push 0-9 out; they were in the batch, 50-59 were not.
    for (let n = 300; n < 310; n += 1) await tracker.trackActivity(event(n));
    answer();
    await flushing;
    const queue = await queued();
    expect(queue).toHaveLength(260);
    expect(queue[0]?.itemId).toBe('50');
    expect(queue[259]?.itemId).toBe('309');
  });

  it('leaves out a stored event the backend cannot take, so it never holds up the queue', async () => {
    const bad = { kind: 'notes', itemId: '1', title: 'Old kind', seconds: 30, at: AT, account: 'ada' };
    await storage.setItem('activity.queue', JSON.stringify([queueOf(1)[0], bad, queueOf(1, 2)[0]]));
    // As the backend does: one event it cannot take refuses the batch.
    backend.on('POST', '/activity', (request) =>
      (request.body as { events: { kind: string }[] }).events.some((e) => e.kind === 'notes') ? { status: 400, json: { message: "Some of your study activity couldn't be saved.", rejected: [{ index: 1, reason: 'events[1].kind must be pdf, video, flashcards or game' }] } } : { json: {} },
    );
    await createActivityTracker().flushActivity();
    expect(sentIds()).toEqual([['0', '2']]);
    expect(await queued()).toEqual([]);
  });

  it.each<[string, object[], string[][]]>([
    ['a 400 naming an event drops it and sends the others again', [{ status: 400, json: { rejected: [{ index: 1, reason: 'seconds must be from 0 to 86400' }] } }, { json: {} }], [['0', '1', '2'], ['0', '2']]],
    ['a 400 naming nothing drops the batch', [{ status: 400, json: { message: 'Bad batch' } }], [['0', '1', '2']]],
    ['a 400 naming only events outside the batch drops the batch', [{ status: 400, json: { rejected: [{ index: 7, reason: 'x' }, { index: 'one' }] } }], [['0', '1', '2']]],
    ['a success naming refused events drops them with the stored ones', [{ json: { accepted: 2, rejected: [{ index: 0, reason: 'x' }] } }], [['0', '1', '2']]],
  ])('never retries a refused event: %s', async (_name, replies, sent) => {
    await storage.setItem('activity.queue', JSON.stringify(queueOf(3)));
    backend.on('POST', '/activity', ...replies);
    const tracker = createActivityTracker();
    await tracker.flushActivity();
    await tracker.flushActivity();
    expect(sentIds()).toEqual(sent);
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

describe('one student\'s events', () => {
  const signIn = (id: string) => authService.saveSession({ id, token: `${id}-token` });
  const sent = () => backend.to('POST', '/activity').map((request) => ({ token: request.headers.Authorization, events: (request.body as { events: Record<string, unknown>[] }).events }));

  it('sends each account\'s events only with its own session, without the account field', async () => {
    backend.on('POST', '/activity', { json: {} });
    const tracker = createActivityTracker();
    await tracker.trackActivity(event(1));
    await authService.logout();
    await tracker.trackActivity(event(2));
    await signIn('bola');
    await tracker.trackActivity(event(3));
    await tracker.flushActivity();
    expect(sent()).toEqual([{ token: 'Bearer bola-token', events: [{ ...event(3), itemId: '3', at: AT }] }]);
    expect((await queued()).map((e) => e.itemId)).toEqual(['1']);

    await signIn('ada');
    await tracker.flushActivity();
    expect(sent()[1]).toEqual({ token: 'Bearer ada-token', events: [{ ...event(1), itemId: '1', at: AT }] });
    expect(await queued()).toEqual([]);
  });

  it('keeps sending the first account\'s events with its token when another signs in during the flush', async () => {
    await storage.setItem('activity.queue', JSON.stringify(queueOf(60)));
    const answer = holdFirstBatch({ json: {} });
    const tracker = createActivityTracker();
    const flushing = tracker.flushActivity();
    await flushIo();
    await authService.logout();
    await signIn('bola');
    answer();
    await flushing;
    expect(sent().map((request) => [request.token, request.events.length])).toEqual([
      ['Bearer ada-token', 50],
      ['Bearer ada-token', 10],
    ]);
  });
});

describe('sync and reads', () => {
  it('listens once, and sends at every start and each time the page becomes visible', async () => {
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

    // Started again for the next student to sign in: their queue goes at once.
    await storage.setItem('activity.queue', JSON.stringify(queueOf(1, 9, 'bola')));
    await authService.saveSession({ id: 'bola', token: 'bola-token' });
    tracker.startActivitySync();
    await flushIo();
    expect(sentIds()).toEqual([['0'], ['7'], ['9']]);
    expect(visibility.listenerCount()).toBe(1);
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
