import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiError, apiClient, buildQuery, errorStatus, isOfflineError, type QueryParams } from './apiClient';
import { credentialStore } from './credentialStore';
import { getDeviceId } from './deviceId';
import { hasSignedOutNotice, takeSignedOutNotice } from './signedOutNotice';
import { storage } from '../storage/storage';
import { flushIo, useFakeClock } from '../testing/clock';
import { resetLocalState } from '../testing/localState';
import { scriptedFetch, type ScriptedFetch } from '../testing/scriptedFetch';

let backend: ScriptedFetch;
let warn: ReturnType<typeof vi.spyOn>;
const logout = vi.fn();

beforeEach(async () => {
  await resetLocalState();
  backend = scriptedFetch();
  vi.stubGlobal('fetch', backend.fetch);
  warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  logout.mockReset();
  apiClient.setLogoutCallback(logout);
});

afterEach(() => {
  apiClient.setLogoutCallback(null);
  vi.useRealTimers();
});

const failure = (promise: Promise<unknown>) => promise.then(() => expect.fail('the call should fail'), (error: unknown) => error);

describe('offline failures', () => {
  it.each<[string, unknown, number | null]>([
    ['a failed fetch', new TypeError('Failed to fetch'), null],
    ['a time-out', new DOMException('late', 'TimeoutError'), null],
    ['status 0', { status: 0 }, null],
    ['a bare text', 'text', null],
    ['an HTTP 500', new ApiError('down', 500, null), 500],
    ['an HTTP 400', new ApiError('bad', 400, null), 400],
    ['an error given a status', Object.assign(new Error('Server error'), { status: 500 }), 500],
  ])('%s has status %s', (_name, error, status) => {
    expect(errorStatus(error)).toBe(status);
    expect(isOfflineError(error)).toBe(status === null);
  });
});

describe('query text', () => {
  it.each<[string, QueryParams | undefined, string]>([
    ['no parameters', undefined, ''],
    ['only empty values', { year: null, paper: undefined }, ''],
    ['a list repeats its key, null values are left out', { subject: 3, year: null, papers: [1, 2] }, '?subject=3&papers=1&papers=2'],
    ['list elements that are null are left out', { ids: [null, 'a', undefined] }, '?ids=a'],
    ['values are form-encoded text', { q: 'a b&c=d', on: true, n: 0 }, '?q=a+b%26c%3Dd&on=true&n=0'],
  ])('%s', (_name, params, expected) => {
    expect(buildQuery(params)).toBe(expected);
  });
});

describe('requests', () => {
  it('sends the common headers, the bearer token when one is stored, and JSON bodies', async () => {
    backend.on('GET', '/subjects', { json: [] }).on('POST', '/quiz/start', { json: { id: 1 } });
    await apiClient.get('/subjects', { type: 'utme' });
    await credentialStore.set('userToken', 'tok-1');
    await apiClient.post('/quiz/start');

    const deviceId = await getDeviceId();
    const [anonymous, signedIn] = backend.requests;
    expect(anonymous?.headers).toEqual({
      Accept: 'application/json',
      'Content-Type': 'application/json',
      'x-device-id': deviceId,
      'x-mv-sessions': '1',
      'x-mv-platform': 'web',
    });
    expect(anonymous?.query).toBe('type=utme');
    expect(anonymous?.body).toBeUndefined();
    expect(signedIn?.headers.Authorization).toBe('Bearer tok-1');
    expect(signedIn?.body).toEqual({});
  });

  it('sends PUT and DELETE with their bodies, and uploads without a content type of its own', async () => {
    backend.on('PUT', '/users/profile', { json: {} }).on('DELETE', '/vale/conversation', { status: 204 }).on('POST', '/ai-quiz', { json: {} });
    await apiClient.put('/users/profile', { name: 'Ada' });
    await apiClient.delete('/vale/conversation');
    const form = new FormData();
    form.append('file', 'notes');
    await apiClient.upload('/ai-quiz', form);
    const [put, del, upload] = backend.requests;
    expect([put?.method, put?.body]).toEqual(['PUT', { name: 'Ada' }]);
    expect([del?.method, del?.body]).toEqual(['DELETE', undefined]);
    expect(upload?.method).toBe('POST');
    expect(upload?.body).toBe(form);
    expect(upload?.headers['Content-Type']).toBeUndefined();
    expect(upload?.headers.Accept).toBe('application/json');
  });

  it('sends the request with the headers it could gather when the token cannot be read', async () => {
    vi.spyOn(credentialStore, 'get').mockRejectedValue(new Error('No Secret Service is available.'));
    backend.on('GET', '/banners', { json: [] });
    await apiClient.get('/banners');
    const [request] = backend.requests;
    expect(request?.headers['x-device-id']).toBe(await getDeviceId());
    expect(request?.headers.Authorization).toBeUndefined();
    expect(warn).toHaveBeenCalledWith('[apiClient] Error fetching headers metadata:', expect.any(Error));
  });

  it('sends the request without a device id when none can be read or stored', async () => {
    vi.resetModules();
    const { storage: freshStorage } = await import('../storage/storage');
    const { apiClient: freshClient } = await import('./apiClient');
    vi.spyOn(freshStorage, 'getItem').mockRejectedValue(new Error('disk says no'));
    backend.on('GET', '/banners', { json: [] });
    await freshClient.get('/banners');
    expect(backend.requests[0]?.headers['x-device-id']).toBeUndefined();
    expect(backend.requests[0]?.headers['x-mv-platform']).toBe('web');
  });

  it('lets a keepalive request outlive the page, started within the task that asks once the headers are known', async () => {
    backend.on('GET', '/subjects', { json: [] }).on('POST', '/duels/7/leave', { json: {} });
    await credentialStore.set('userToken', 'tok-1');
    await apiClient.get('/subjects');
    // A page going away runs no later task: the request must be under way when the next one runs.
    const sentByNextTask = new Promise<number>((resolve) => {
      setTimeout(() => {
        resolve(backend.requests.length);
      }, 0);
    });
    void apiClient.post('/duels/7/leave', {}, { keepalive: true });
    expect(await sentByNextTask).toBe(2);
    const [earlier, leave] = backend.requests;
    expect([earlier?.keepalive, leave?.keepalive]).toEqual([false, true]);
    expect(leave?.headers.Authorization).toBe('Bearer tok-1');
    expect(leave?.headers['x-device-id']).toBe(await getDeviceId());
  });

  it('appends the path to the base address as given', async () => {
    backend.on('GET', '/duels/a%2Fb', { json: {} });
    await apiClient.get('/duels/a%2Fb');
    expect(backend.requests[0]?.path).toBe('/duels/a%2Fb');
  });
});

describe('answers', () => {
  it('answers the status and the JSON body, or null data for another content type', async () => {
    backend
      .on('GET', '/a', { json: { ok: 1 }, status: 201 })
      .on('GET', '/b', { text: '<html>', contentType: 'text/html' })
      .on('GET', '/empty', { text: '', contentType: 'application/json' });
    expect(await apiClient.get('/a')).toEqual({ status: 201, data: { ok: 1 } });
    expect(await apiClient.get('/b')).toEqual({ status: 200, data: null });
    // An empty JSON body is an answer without data, not a parse failure.
    expect(await apiClient.get('/empty')).toEqual({ status: 200, data: null });
  });

  it('fails with the parse error when a JSON answer does not parse', async () => {
    backend.on('GET', '/broken', { text: '{"half', contentType: 'application/json' });
    expect(await failure(apiClient.get('/broken'))).toBeInstanceOf(SyntaxError);
  });

  it.each<[string, unknown, string]>([
    ['the body message', { message: 'Pick a subject', error: 'bad_request' }, 'Pick a subject'],
    ['the body error', { message: '  ', error: 'Quiz not found' }, 'Quiz not found'],
    ['the message inside data', { data: { message: 'Year is closed' } }, 'Year is closed'],
    ['the status text', { code: 'X' }, 'Unprocessable Entity'],
  ])('an error answer fails with ApiError carrying %s', async (_name, body, message) => {
    backend.on('POST', '/quiz/start', { status: 422, statusText: 'Unprocessable Entity', json: body });
    const error = await failure(apiClient.post('/quiz/start', {}));
    expect(error).toBeInstanceOf(ApiError);
    expect(error).toMatchObject({ name: 'ApiError', message, status: 422, data: body });
    expect(logout).not.toHaveBeenCalled();
  });

  it('fails a 500 that is not JSON with the status text and null data', async () => {
    backend.on('GET', '/stats/me', { status: 500, statusText: 'Internal Server Error', text: 'oops' });
    expect(await failure(apiClient.get('/stats/me'))).toMatchObject({ message: 'Internal Server Error', status: 500, data: null });
  });
});

describe('401', () => {
  const replaced = { code: 'SESSION_REPLACED', message: 'Signed in on another device' };

  it.each([
    ['a plain 401', { message: 'Token expired' }, false],
    ['SESSION_REPLACED', replaced, true],
  ])('on a request with a token, %s ends the session', async (_name, body, notice) => {
    await credentialStore.set('userToken', 'tok-1');
    backend.on('GET', '/users/profile', { status: 401, json: body });
    const error = await failure(apiClient.get('/users/profile'));
    expect(error).toMatchObject({ name: 'ApiError', message: 'Session expired', status: 401, data: body });
    expect(logout).toHaveBeenCalledTimes(1);
    expect(await hasSignedOutNotice()).toBe(notice);
    if (notice) {
      expect(await takeSignedOutNotice()).toBe('SESSION_REPLACED');
      expect(await hasSignedOutNotice()).toBe(false);
    }
  });

  it('on a request without a token (a wrong password) keeps the session and the backend message', async () => {
    backend.on('POST', '/auth/login', { status: 401, statusText: 'Unauthorized', json: { message: 'Invalid email or password', code: 'SESSION_REPLACED' } });
    const error = await failure(apiClient.post('/auth/login', { email: 'a@b.co', password: 'x' }));
    expect(error).toMatchObject({ message: 'Invalid email or password', status: 401 });
    expect(logout).not.toHaveBeenCalled();
    expect(await hasSignedOutNotice()).toBe(false);
  });

  it('on an anonymous request sends no token while one is stored, and its 401 keeps the session', async () => {
    await credentialStore.set('userToken', 'tok-1');
    backend.on('GET', '/vale/characters/list', { status: 401, json: { message: 'Sign in first' } });
    const error = await failure(apiClient.get('/vale/characters/list', undefined, { anonymous: true }));
    expect(error).toMatchObject({ message: 'Sign in first', status: 401 });
    expect(backend.requests[0]?.headers.Authorization).toBeUndefined();
    expect(logout).not.toHaveBeenCalled();
    expect(await credentialStore.get('userToken')).toBe('tok-1');
  });

  it('does not wait for the logout callback, and survives one that fails', async () => {
    await credentialStore.set('userToken', 'tok-1');
    logout.mockImplementation(() => new Promise(() => undefined));
    backend.on('GET', '/a', { status: 401, json: {} });
    await expect(apiClient.get('/a')).rejects.toThrow('Session expired');
    logout.mockImplementation(() => {
      throw new Error('boom');
    });
    await expect(apiClient.get('/a')).rejects.toThrow('Session expired');
    expect(logout).toHaveBeenCalledTimes(2);
  });
});

describe('failures before an answer', () => {
  it('passes a network failure on unchanged, without a status, and logs it', async () => {
    backend.on('GET', '/subjects', { networkError: 'Failed to fetch' });
    const error = await failure(apiClient.get('/subjects', { a: 1 }));
    expect(error).toBeInstanceOf(TypeError);
    expect(error).not.toHaveProperty('status');
    expect(warn).toHaveBeenCalledWith('[apiClient] GET /subjects failed:', error);
  });

  it('aborts a request that outlasts its time-out; one without a time-out is left to answer', async () => {
    useFakeClock();
    let answer: () => void = () => undefined;
    backend
      .on('POST', '/slow', { hang: true })
      .on('GET', '/patient', () =>
          new Promise((resolve) => {
            answer = () => {
              resolve({ json: { late: true } });
            };
          }),
      );
    const slow = failure(apiClient.post('/slow', {}, { timeoutMs: 12_000 }));
    const patient = apiClient.get('/patient');
    await flushIo();
    await vi.advanceTimersByTimeAsync(11_999);
    expect(backend.requests[0]?.signal?.aborted).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(await slow).toMatchObject({ name: 'TimeoutError' });
    expect(warn).toHaveBeenCalledWith('[apiClient] POST /slow failed:', expect.anything());

    await vi.advanceTimersByTimeAsync(600_000);
    answer();
    expect((await patient).data).toEqual({ late: true });
  });
});

describe('getDeviceId', () => {
  const UUID_V4 = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

  it('makes one id for two simultaneous first calls and stores it', async () => {
    // A device that has never stored an id; the module may have read one in an earlier test.
    vi.resetModules();
    const { storage: freshStorage } = await import('../storage/storage');
    const fresh = await import('./deviceId');
    const setItem = vi.spyOn(freshStorage, 'setItem');
    const [first, second] = await Promise.all([fresh.getDeviceId(), fresh.getDeviceId()]);
    expect(first).toMatch(UUID_V4);
    expect(second).toBe(first);
    expect(setItem.mock.calls.filter(([key]) => key === 'device_id')).toEqual([['device_id', first]]);
    expect(await fresh.getDeviceId()).toBe(first);
  });

  it('answers a stored id, and forgets a failed lookup so the next call tries again', async () => {
    vi.resetModules();
    const { storage: freshStorage } = await import('../storage/storage');
    const fresh = await import('./deviceId');
    await storage.setItem('device_id', 'kept-id');
    const getItem = vi.spyOn(freshStorage, 'getItem').mockRejectedValueOnce(new Error('locked'));
    await expect(fresh.getDeviceId()).rejects.toThrow('locked');
    expect(await fresh.getDeviceId()).toBe('kept-id');
    expect(getItem).toHaveBeenCalledTimes(2);
  });

  it('makes version-4 ids from the random source', async () => {
    const { randomUuid } = await import('./deviceId');
    expect(randomUuid((bytes) => bytes.fill(0xff))).toBe('ffffffff-ffff-4fff-bfff-ffffffffffff');
    expect(randomUuid((bytes) => bytes.fill(0))).toBe('00000000-0000-4000-8000-000000000000');
    expect(randomUuid()).toMatch(UUID_V4);
  });
});
