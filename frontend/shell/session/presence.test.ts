import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ApiResponse } from './apiClient';
import { authService } from './authService';
import { createPresenceHub, duelApi } from './presence';
import { flushIo, useFakeClock } from '../testing/clock';
import { resetLocalState } from '../testing/localState';
import { scriptedFetch } from '../testing/scriptedFetch';
import { manualVisibility } from '../testing/visibility';

const INVITE = { duelId: 'd-9', expiresAt: '2026-01-05T09:01:00.000Z', from: 'Bola', subject: 'Physics' };

let post: ReturnType<typeof vi.fn<(path: string, body: unknown) => Promise<ApiResponse>>>;
let signedIn: boolean;
let visibility: ReturnType<typeof manualVisibility>;

function hub(reply: unknown = { online: 12, serverNow: '2026-01-05T09:00:00.000Z' }) {
  post = vi.fn(() => Promise.resolve({ status: 200, data: reply }));
  return createPresenceHub({ post, hasAccessToken: () => Promise.resolve(signedIn), visibility });
}

const statuses = () => post.mock.calls.map(([, body]) => (body as { status: string }).status);
const tick = (ms: number) => vi.advanceTimersByTimeAsync(ms);

beforeEach(() => {
  vi.useFakeTimers({ now: Date.UTC(2026, 0, 5, 9) });
  signedIn = true;
  visibility = manualVisibility(true);
});
afterEach(() => {
  vi.useRealTimers();
});

describe('the beat loop', () => {
  it('beats at once, then 6 s after each beat while the page is visible', async () => {
    const presence = hub();
    presence.startPresence();
    presence.startPresence();
    await tick(0);
    expect(post).toHaveBeenCalledWith('/duels/presence', { status: 'available' });
    await tick(5999);
    expect(post).toHaveBeenCalledTimes(1);
    await tick(1);
    expect(post).toHaveBeenCalledTimes(2);
    expect(presence.onlineNow()).toBe(12);
  });

  it('counts the 6 s from the end of a slow beat', async () => {
    const presence = hub();
    post.mockImplementationOnce(() => new Promise((resolve) => setTimeout(() => { resolve({ status: 200, data: {} }); }, 4000)));
    presence.startPresence();
    await tick(9999);
    expect(post).toHaveBeenCalledTimes(1);
    await tick(1);
    expect(post).toHaveBeenCalledTimes(2);
  });

  it('sends nothing without an access token, yet keeps stepping', async () => {
    signedIn = false;
    const presence = hub();
    presence.startPresence();
    await tick(12_000);
    expect(post).not.toHaveBeenCalled();
    signedIn = true;
    await tick(6000);
    expect(post).toHaveBeenCalledTimes(1);
  });

  it('stops sending while the page is hidden, and beats at once on return', async () => {
    const presence = hub();
    presence.startPresence();
    await tick(0);
    visibility.set(false);
    await tick(30_000);
    expect(post).toHaveBeenCalledTimes(1);
    visibility.set(true);
    await tick(0);
    expect(post).toHaveBeenCalledTimes(2);
    await tick(6000);
    expect(post).toHaveBeenCalledTimes(3);
  });

  it('stops on stopPresence, and beats at once when started again', async () => {
    const presence = hub();
    presence.startPresence();
    await tick(0);
    presence.stopPresence();
    await tick(60_000);
    expect(post).toHaveBeenCalledTimes(1);
    visibility.set(false);
    visibility.set(true);
    await tick(0);
    expect(post).toHaveBeenCalledTimes(1);
    presence.startPresence();
    await tick(0);
    expect(post).toHaveBeenCalledTimes(2);
  });

  it('keeps one loop when the page returns while a beat is on its way', async () => {
    const presence = hub();
    post.mockImplementationOnce(() => new Promise((resolve) => setTimeout(() => { resolve({ status: 200, data: {} }); }, 1000)));
    presence.startPresence();
    await tick(0);
    visibility.set(false);
    visibility.set(true);
    await tick(1000);
    expect(post).toHaveBeenCalledTimes(2);
    await tick(60_000);
    expect(post).toHaveBeenCalledTimes(12);
  });
});

describe('busy tokens', () => {
  it('reports a change of status at once, and only a change', async () => {
    const presence = hub();
    presence.startPresence();
    await tick(0);
    presence.setBusy('quiz', true);
    presence.setBusy('video', true);
    await tick(0);
    expect(statuses()).toEqual(['available', 'busy']);
    expect(presence.isBusy()).toBe(true);
    presence.setBusy('quiz', false);
    await tick(0);
    expect(statuses()).toEqual(['available', 'busy']);
    presence.setBusy('video', false);
    await tick(0);
    expect(statuses()).toEqual(['available', 'busy', 'available']);
    expect(presence.isBusy()).toBe(false);
    // The extra beats do not move the loop: the next one is 6 s after the first.
    await tick(6000);
    expect(post).toHaveBeenCalledTimes(4);
  });

  it('stays busy while another holder of the same token remains, and ignores a release without a hold', () => {
    const presence = hub();
    presence.setBusy('quiz', true);
    presence.setBusy('quiz', true);
    presence.setBusy('quiz', false);
    expect(presence.isBusy()).toBe(true);
    presence.setBusy('quiz', false);
    expect(presence.isBusy()).toBe(false);
    presence.setBusy('quiz', false);
    presence.setBusy('quiz', true);
    expect(presence.isBusy()).toBe(true);
  });

  it('is kept while presence is stopped and sent with the next beat', async () => {
    const presence = hub();
    presence.setBusy('duel', true);
    await tick(0);
    expect(post).not.toHaveBeenCalled();
    presence.startPresence();
    await tick(0);
    expect(statuses()).toEqual(['busy']);
  });
});

describe('replies', () => {
  it('delivers an invite with the server time while available', async () => {
    const presence = hub({ online: 3, invite: INVITE, serverNow: '2026-01-05T09:00:05.000Z' });
    const listener = vi.fn();
    const unsubscribe = presence.onInvite(listener);
    presence.startPresence();
    await tick(0);
    expect(listener).toHaveBeenCalledWith(INVITE, '2026-01-05T09:00:05.000Z');
    unsubscribe();
    await tick(6000);
    expect(listener).toHaveBeenCalledTimes(1);
  });

  it('drops an invite that arrives after the student became busy', async () => {
    const presence = hub();
    let answer: () => void = () => undefined;
    post.mockImplementationOnce(
      () =>
        new Promise((resolve) => {
          answer = () => {
            resolve({ status: 200, data: { online: 2, invite: INVITE } });
          };
        }),
    );
    const listener = vi.fn();
    presence.onInvite(listener);
    presence.startPresence();
    await tick(0);
    presence.setBusy('game', true);
    answer();
    await tick(0);
    expect(listener).not.toHaveBeenCalled();
    expect(statuses()).toEqual(['available', 'busy']);
  });

  it('counts a missing online number as 0 and still tells the listeners; a failure tells nobody', async () => {
    const presence = hub({ online: 'many' });
    const online = vi.fn();
    presence.onOnline(online);
    presence.startPresence();
    await tick(0);
    expect(online).toHaveBeenCalledWith(0);
    post.mockResolvedValueOnce({ status: 200, data: { online: 8 } }).mockRejectedValueOnce(new Error('offline'));
    await tick(6000);
    await tick(6000);
    expect(online.mock.calls).toEqual([[0], [8]]);
    expect(presence.onlineNow()).toBe(8);
  });
});

describe('with the real session and client', () => {
  it('sends the beat with the stored token, and nothing after sign-out', async () => {
    vi.useRealTimers();
    await resetLocalState();
    useFakeClock();
    const backend = scriptedFetch().on('POST', '/duels/presence', { json: { online: 5 } });
    vi.stubGlobal('fetch', backend.fetch);
    await authService.saveSession({ name: 'Ada', token: 'tok-7' });
    const presence = createPresenceHub({ visibility });
    presence.startPresence();
    await flushIo();
    expect(backend.requests[0]?.headers.Authorization).toBe('Bearer tok-7');
    expect(presence.onlineNow()).toBe(5);
    await authService.logout();
    await vi.advanceTimersByTimeAsync(6000);
    await flushIo();
    expect(backend.requests).toHaveLength(1);
    presence.stopPresence();
  });
});

describe('duelApi', () => {
  it('sends the duel requests with encoded ids, and a leave that outlives the page when asked', async () => {
    vi.useRealTimers();
    const backend = scriptedFetch();
    for (const [method, path] of [
      ['POST', '/duels'],
      ['POST', '/duels/invite'],
      ['POST', '/duels/join'],
      ['GET', '/duels/a%2Fb%3Fc'],
      ['POST', '/duels/7/accept'],
      ['POST', '/duels/7/decline'],
      ['POST', '/duels/7/answer'],
      ['POST', '/duels/..%2F7/leave'],
      ['POST', '/duels/8/leave'],
    ] as const) {
      backend.on(method, path, { json: {} });
    }
    vi.stubGlobal('fetch', backend.fetch);
    await duelApi.start(3);
    await duelApi.invite('3');
    await duelApi.join('AB12');
    await duelApi.get('a/b?c');
    await duelApi.accept(7);
    await duelApi.decline(7);
    await duelApi.answer(7, 2, 'B');
    await duelApi.leave('../7');
    await duelApi.leave(8, { keepalive: true });
    expect(backend.requests.map((request) => [request.path, request.body, request.keepalive])).toEqual([
      ['/duels', { subjectId: 3 }, false],
      ['/duels/invite', { subjectId: '3' }, false],
      ['/duels/join', { code: 'AB12' }, false],
      ['/duels/a%2Fb%3Fc', undefined, false],
      ['/duels/7/accept', {}, false],
      ['/duels/7/decline', {}, false],
      ['/duels/7/answer', { round: 2, answer: 'B' }, false],
      ['/duels/..%2F7/leave', {}, false],
      ['/duels/8/leave', {}, true],
    ]);
  });
});
