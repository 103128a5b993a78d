import { describe, expect, it, vi } from 'vitest';
import { CRASH_QUEUE_KEY, type CrashReport, createCrashReporter } from './crashReporter';
import { waitUntil } from '../testing/wait';

function memoryStore(initial: Record<string, string> = {}) {
  const data = new Map(Object.entries(initial));
  return {
    data,
    getItem: vi.fn((key: string) => Promise.resolve(data.get(key) ?? null)),
    setItem: vi.fn((key: string, value: string) => {
      data.set(key, value);
      return Promise.resolve();
    }),
    removeItem: vi.fn((key: string) => {
      data.delete(key);
      return Promise.resolve();
    }),
    multiGet: (keys: readonly string[]) => Promise.resolve(keys.map((key): [string, string | null] => [key, data.get(key) ?? null])),
    multiSet: (pairs: readonly (readonly [string, string])[]) => {
      for (const [key, value] of pairs) data.set(key, value);
      return Promise.resolve();
    },
    multiRemove: (keys: readonly string[]) => {
      for (const key of keys) data.delete(key);
      return Promise.resolve();
    },
    getAllKeys: () => Promise.resolve([...data.keys()]),
  };
}

function answering(status: number | 'offline') {
  return vi.fn<typeof fetch>(() => (status === 'offline' ? Promise.reject(new TypeError('Failed to fetch')) : Promise.resolve(new Response(null, { status }))));
}

function reporter(store: ReturnType<typeof memoryStore>, fetch: ReturnType<typeof answering>, token: string | null = null) {
  return createCrashReporter({ store, fetch, baseUrl: 'http://backend.test', deviceId: () => Promise.resolve('dev-1'), token: () => Promise.resolve(token) });
}

const queued = (store: ReturnType<typeof memoryStore>): CrashReport[] => JSON.parse(store.data.get(CRASH_QUEUE_KEY) ?? '[]') as CrashReport[];

describe('reportCrash', () => {
  it('builds the report, posts it directly with the device id and token, and empties the queue', async () => {
    const store = memoryStore();
    const fetch = answering(201);
    const crash = reporter(store, fetch, 'tok');
    crash.setCrashScreen('MainTabs');
    await crash.reportCrash({ error: new Error('x'.repeat(600)), componentStack: '\n  in Home' });

    expect(fetch).toHaveBeenCalledTimes(1);
    const [url, init] = fetch.mock.calls[0] ?? [];
    expect(url).toBe('http://backend.test/crash-reports');
    expect(init?.headers).toEqual({ 'Content-Type': 'application/json', 'x-device-id': 'dev-1', Authorization: 'Bearer tok' });
    const body = JSON.parse(init?.body as string) as CrashReport;
    expect(body).toMatchObject({ componentStack: '\n  in Home', fatal: false, source: 'render', screen: 'MainTabs', platform: 'web', appVersion: '1.1.0' });
    expect(body.message).toHaveLength(500);
    expect(queued(store)).toEqual([]);
  });

  it.each([
    ['a plain text', 'disk full', 'disk full'],
    ['nothing', undefined, 'Unknown error'],
    ['an error without a message', new Error(''), 'Unknown error'],
    ['a number', 42, '42'],
  ])('takes %s as the message', async (_name, error, message) => {
    const store = memoryStore();
    await reporter(store, answering('offline')).reportCrash({ error, source: 'global' });
    expect(queued(store)).toMatchObject([{ message, source: 'global', componentStack: null }]);
  });

  it('cuts the message, stack and component stack by characters, never inside an emoji', async () => {
    const store = memoryStore();
    const error = new Error(`${'x'.repeat(499)}😀 and more`);
    error.stack = `${'s'.repeat(5999)}😀`;
    await reporter(store, answering('offline')).reportCrash({ error, componentStack: `${'c'.repeat(3999)}😀😀` });
    const [report] = queued(store);
    expect(report?.message).toBe(`${'x'.repeat(499)}😀`);
    expect(report?.stack).toBe(`${'s'.repeat(5999)}😀`);
    expect(report?.componentStack).toBe(`${'c'.repeat(3999)}😀`);
  });

  it('takes the same error once per run, and at most ten reports per run', async () => {
    const store = memoryStore();
    const crash = reporter(store, answering('offline'));
    await crash.reportCrash({ error: new Error('same') });
    await crash.reportCrash({ error: new Error('same') });
    // Same message from another source is a different report.
    await crash.reportCrash({ error: new Error('same'), source: 'global' });
    expect(queued(store)).toHaveLength(2);
    for (let i = 0; i < 10; i += 1) await crash.reportCrash({ error: new Error(`e${String(i)}`) });
    expect(queued(store).map((report) => report.message)).toEqual(['same', 'same', 'e0', 'e1', 'e2', 'e3', 'e4', 'e5', 'e6', 'e7']);
  });

  it('keeps the newest ten over two offline runs and sends them in order on the next start', async () => {
    const store = memoryStore();
    const first = reporter(store, answering('offline'));
    for (let i = 0; i < 6; i += 1) await first.reportCrash({ error: new Error(`one-${String(i)}`) });
    const second = reporter(store, answering('offline'));
    for (let i = 0; i < 6; i += 1) await second.reportCrash({ error: new Error(`two-${String(i)}`) });
    expect(queued(store).map((report) => report.message)).toEqual(['one-2', 'one-3', 'one-4', 'one-5', 'two-0', 'two-1', 'two-2', 'two-3', 'two-4', 'two-5']);

    const fetch = answering(200);
    const listeners: string[] = [];
    reporter(store, fetch).installCrashHandlers({ addEventListener: (type: string) => listeners.push(type) });
    await waitUntil(() => {
      expect(queued(store)).toEqual([]);
    });
    expect(fetch.mock.calls.map(([, init]) => (JSON.parse(init?.body as string) as CrashReport).message)).toEqual(['one-2', 'one-3', 'one-4', 'one-5', 'two-0', 'two-1', 'two-2', 'two-3', 'two-4', 'two-5']);
    expect(listeners).toEqual(['error']);
  });

  it.each([
    [200, 0],
    [429, 0],
    // Refused as unreadable or too large: the same report would be refused at every start.
    [400, 0],
    [413, 0],
    [422, 0],
    [401, 1],
    [500, 1],
    ['offline' as const, 1],
  ])('after an answer of %s, %i report stays queued', async (status, left) => {
    const store = memoryStore();
    await reporter(store, answering(status)).reportCrash({ error: new Error('boom') });
    expect(queued(store)).toHaveLength(left);
  });

  it('aborts a send after 8 seconds and keeps the report', async () => {
    vi.useFakeTimers();
    try {
      const store = memoryStore();
      const hanging = vi.fn<typeof fetch>((_url, init) => new Promise<Response>((_resolve, reject) => {
        init?.signal?.addEventListener('abort', () => { reject(new DOMException('aborted', 'AbortError')); });
      }));
      const done = createCrashReporter({ store, fetch: hanging, baseUrl: 'http://b', deviceId: () => Promise.resolve('d'), token: () => Promise.resolve(null) }).reportCrash({ error: 'slow' });
      await vi.advanceTimersByTimeAsync(7999);
      expect(queued(store)).toHaveLength(1);
      await vi.advanceTimersByTimeAsync(1);
      await done;
      expect(queued(store)).toHaveLength(1);
      expect(hanging).toHaveBeenCalledTimes(1);
    } finally {
      vi.useRealTimers();
    }
  });

  it('keeps both of two reports taken at once', async () => {
    const store = memoryStore();
    const crash = reporter(store, answering('offline'));
    await Promise.all([crash.reportCrash({ error: new Error('first') }), crash.reportCrash({ error: new Error('second') })]);
    expect(queued(store).map((report) => report.message).sort()).toEqual(['first', 'second']);
  });

  it('removes only what a flush sent: a report queued during its send stays', async () => {
    const store = memoryStore();
    let answer: (response: Response) => void = () => undefined;
    // The first post hangs until answered; every later one finds no network.
    const post = answering('offline');
    post.mockImplementationOnce(() => new Promise<Response>((resolve) => { answer = resolve; }));
    const crash = reporter(store, post);
    const first = crash.reportCrash({ error: new Error('first') });
    await waitUntil(() => {
      expect(post).toHaveBeenCalledTimes(1);
    });
    await crash.reportCrash({ error: new Error('second') });
    expect(queued(store).map((report) => report.message)).toEqual(['first', 'second']);
    answer(new Response(null, { status: 201 }));
    await first;
    expect(queued(store).map((report) => report.message)).toEqual(['second']);
  });

  it('never throws when storage fails, and treats an unreadable queue as empty', async () => {
    const broken = { ...memoryStore(), getItem: vi.fn(() => Promise.reject(new Error('no db'))), setItem: vi.fn(() => Promise.reject(new Error('no db'))) };
    await expect(reporter(broken, answering(200)).reportCrash({ error: 'x' })).resolves.toBeUndefined();
    const garbled = memoryStore({ [CRASH_QUEUE_KEY]: '{"not":"a list"}' });
    await reporter(garbled, answering('offline')).reportCrash({ error: 'y' });
    expect(queued(garbled).map((report) => report.message)).toEqual(['y']);
  });
});
