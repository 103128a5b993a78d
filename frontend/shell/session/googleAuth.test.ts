// @vitest-environment node
import { afterEach, beforeEach, describe, expect, it, type Mock, vi } from 'vitest';
import type { ApiResponse } from './apiClient';
import { DEVELOPER_WORDS } from '../testing/developerWords';
import { GOOGLE_SESSION_MISSING } from './AuthContext';
import { CANCELLED, createGoogleAuth, EXPIRED, NOT_CONFIGURED, NOT_STARTED, OPENER_REQUIRED, TIMED_OUT } from './googleAuth';

const START = { status: 200, data: { sessionId: 's-1', authorizationUrl: 'https://accounts.example.com/o?state=1' } };
const poll = (data: unknown): ApiResponse => ({ status: 200, data });
const SESSION = { accessToken: 'at', refreshToken: 'rt', user: { name: 'Ada' } };

let opener: Mock<(url: string) => Promise<void>>;
beforeEach(() => {
  vi.useFakeTimers({ now: 0 });
  opener = vi.fn(() => Promise.resolve());
});
afterEach(() => {
  vi.useRealTimers();
});

function flow(polls: (ApiResponse | Error)[], startReply: ApiResponse = START) {
  const post = vi.fn((path: string) => {
    if (path === '/auth/desktop/start') return Promise.resolve(startReply);
    const next = polls.length > 1 ? polls.shift() : polls[0];
    return next instanceof Error || next === undefined ? Promise.reject(next ?? new Error('no poll reply')) : Promise.resolve(next);
  });
  const auth = createGoogleAuth({ clientId: 'client-1', post });
  return { auth, post, pollCount: () => post.mock.calls.filter(([path]) => path === '/auth/desktop/poll').length };
}

describe('desktop Google sign-in', () => {
  it('opens the address, then polls every 1.8 s until the backend reports the session', async () => {
    const { auth, post, pollCount } = flow([poll({ status: 'pending' }), poll({ status: 'pending' }), poll({}), poll({ status: 'authorized', session: SESSION })]);
    const result = auth.signInWithDesktopBrowser(opener);
    await vi.advanceTimersByTimeAsync(7199);
    expect(pollCount()).toBe(3);
    await vi.advanceTimersByTimeAsync(1);
    await expect(result).resolves.toEqual(SESSION);
    expect(opener).toHaveBeenCalledWith('https://accounts.example.com/o?state=1');
    expect(post).toHaveBeenCalledWith('/auth/desktop/start', {});
    expect(post).toHaveBeenLastCalledWith('/auth/desktop/poll', { sessionId: 's-1' }, { timeoutMs: 12_000 });
  });

  it.each([
    ['failed', CANCELLED],
    ['expired', EXPIRED],
  ])('ends with the right text when the backend reports %s', async (status, message) => {
    const { auth } = flow([poll({ status: 'pending' }), poll({ status })]);
    const result = expect(auth.signInWithDesktopBrowser(opener)).rejects.toThrow(message);
    await vi.advanceTimersByTimeAsync(3600);
    await result;
  });

  it('polls no more once the caller gives the sign-in up', async () => {
    const { auth, pollCount } = flow([poll({ status: 'pending' })]);
    const controller = new AbortController();
    const result = expect(auth.signInWithDesktopBrowser(opener, { signal: controller.signal })).rejects.toThrow();
    await vi.advanceTimersByTimeAsync(3600);
    expect(pollCount()).toBe(2);
    controller.abort();
    await vi.advanceTimersByTimeAsync(10_000);
    await result;
    expect(pollCount()).toBe(2);
  });

  it('keeps waiting on "authorized" without an access token, and gives up after 240 s', async () => {
    const { auth, pollCount } = flow([poll({ status: 'authorized', session: {} }), poll({ status: 'pending' })]);
    const result = expect(auth.signInWithDesktopBrowser(opener)).rejects.toThrow(TIMED_OUT);
    await vi.advanceTimersByTimeAsync(239_999);
    expect(pollCount()).toBe(133);
    await vi.advanceTimersByTimeAsync(1800);
    await result;
    expect(pollCount()).toBe(133);
  });

  it('ends with the failure of a poll or of the opener', async () => {
    const offline = new TypeError('Failed to fetch');
    const { auth } = flow([poll({ status: 'pending' }), offline]);
    const result = expect(auth.signInWithDesktopBrowser(opener)).rejects.toBe(offline);
    await vi.advanceTimersByTimeAsync(3600);
    await result;

    const refused = new Error('Only secure HTTPS download links are allowed.');
    await expect(flow([]).auth.signInWithDesktopBrowser(() => Promise.reject(refused))).rejects.toBe(refused);
  });

  it.each<[string, Parameters<typeof createGoogleAuth>[0], unknown, ApiResponse, string]>([
    ['no client id', { clientId: '' }, () => undefined, START, NOT_CONFIGURED],
    ['no opener', {}, undefined, START, OPENER_REQUIRED],
    ['a start reply without an address', {}, () => undefined, { status: 200, data: { sessionId: 's' } }, NOT_STARTED],
    ['a start reply without a session id', {}, () => undefined, { status: 200, data: { authorizationUrl: 'https://a.example' } }, NOT_STARTED],
  ])('refuses to start with %s', async (_name, overrides, givenOpener, startReply, message) => {
    const post = vi.fn(() => Promise.resolve(startReply));
    const auth = createGoogleAuth({ clientId: 'client-1', post, ...overrides });
    await expect(auth.signInWithDesktopBrowser(givenOpener as () => void)).rejects.toThrow(message);
  });

  // Each of these reaches the student in the sign-in failure toast, as it is.
  it.each([NOT_CONFIGURED, OPENER_REQUIRED, NOT_STARTED, CANCELLED, EXPIRED, TIMED_OUT, GOOGLE_SESSION_MISSING])('"%s" is in a student\'s words', (text) => {
    expect(text).not.toMatch(DEVELOPER_WORDS);
  });

  it('reports whether it is configured', () => {
    expect(createGoogleAuth({ clientId: '' }).unavailableReason()).toBe('missing_client_id');
    expect(createGoogleAuth({ clientId: 'x' }).isAvailable()).toBe(true);
    expect(createGoogleAuth({ clientId: 'x' }).unavailableReason()).toBeNull();
  });
});
