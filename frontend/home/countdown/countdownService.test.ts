// @vitest-environment node
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiError, type ApiResponse } from '../../shell/session/apiClient';
import { COUNTDOWN_KEY, createCountdownService } from './countdownService';

const LOCAL_NOW = Date.parse('2026-03-01T09:00:00Z');
const REPLY = {
  enabled: true,
  examAt: '2026-04-18T07:00:00.000Z',
  startAt: null,
  label: 'UTME',
  style: 'ring',
  messages: ['Own message.'],
  serverNow: '2026-03-01T10:00:00.000Z',
};
const SETTINGS = { ...REPLY, serverNow: REPLY.serverNow, offsetMs: 3_600_000 };

/** An in-memory store whose reads and writes can be made to fail. */
function memoryStore(initial: Record<string, string> = {}) {
  const items = new Map(Object.entries(initial));
  const failing = { read: false, write: false };
  return {
    items,
    failing,
    getItem: vi.fn((key: string) => (failing.read ? Promise.reject(new Error('disk says no')) : Promise.resolve(items.get(key) ?? null))),
    setItem: vi.fn((key: string, value: string) => {
      if (failing.write) return Promise.reject(new Error('disk full'));
      items.set(key, value);
      return Promise.resolve();
    }),
  };
}

function service(reply: () => Promise<ApiResponse>, store = memoryStore(), now = () => LOCAL_NOW) {
  const get = vi.fn(reply);
  return { get, store, getCountdown: createCountdownService({ api: { get }, store, now }).getCountdown };
}

const answers = (data: unknown) => () => Promise.resolve({ status: 200, data });

beforeEach(() => {
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
});
afterEach(() => {
  vi.restoreAllMocks();
});

describe('getCountdown', () => {
  it('asks with an 8-second limit, adds the offset of the backend clock and keeps the copy', async () => {
    const { get, store, getCountdown } = service(answers(REPLY));
    const settings = await getCountdown();
    expect(get).toHaveBeenCalledWith('/settings/jamb-countdown', undefined, { timeoutMs: 8000 });
    expect(settings).toEqual(SETTINGS);
    expect(JSON.parse(store.items.get(COUNTDOWN_KEY) ?? 'null')).toEqual(SETTINGS);
  });

  it('counts no offset when the reply has no backend time', async () => {
    const { getCountdown } = service(answers({ ...REPLY, serverNow: undefined }));
    expect((await getCountdown())?.offsetMs).toBe(0);
  });

  it.each([
    ['no network', () => Promise.reject(new TypeError('Failed to fetch'))],
    ['a time-out', () => Promise.reject(new DOMException('The request took longer than 8000 ms.', 'TimeoutError'))],
    ['an error answer', () => Promise.reject(new ApiError('Server error', 500, null))],
    ['a reply that is not settings', answers(null)],
  ])('on %s gives the stored copy with the offset it was stored with', async (_name, failure) => {
    const store = memoryStore();
    await service(answers(REPLY), store).getCountdown();
    // The device clock has moved since; the stored offset still holds.
    const { getCountdown } = service(failure, store, () => LOCAL_NOW + 5 * 3_600_000);
    expect(await getCountdown()).toEqual(SETTINGS);
  });

  it.each([
    ['nothing stored', {}, false],
    ['a copy that is not JSON', { [COUNTDOWN_KEY]: '{"enabled":tru' }, false],
    ['a copy that is not an object', { [COUNTDOWN_KEY]: '"on"' }, false],
    ['a store that cannot be read', { [COUNTDOWN_KEY]: JSON.stringify(SETTINGS) }, true],
  ])('on failure with %s gives null', async (_name, items, readFails) => {
    const store = memoryStore(items);
    store.failing.read = readFails;
    const { getCountdown } = service(() => Promise.reject(new TypeError('Failed to fetch')), store);
    expect(await getCountdown()).toBeNull();
  });

  it('still gives the settings when they cannot be kept', async () => {
    const store = memoryStore();
    store.failing.write = true;
    const { getCountdown } = service(answers(REPLY), store);
    expect(await getCountdown()).toEqual(SETTINGS);
  });
});
