import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { advance, useFakeClock } from '../../shell/testing/clock';
import { resetLocalState } from '../../shell/testing/localState';
import { type ScriptedFetch, type ScriptedReply, scriptedFetch } from '../../shell/testing/scriptedFetch';
import { bannerService, LIST_TIMEOUT_MS } from './bannerService';

let backend: ScriptedFetch;

beforeEach(async () => {
  await resetLocalState();
  backend = scriptedFetch();
  vi.stubGlobal('fetch', backend.fetch);
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
});

afterEach(() => {
  vi.useRealTimers();
});

const FAILURES: [string, ScriptedReply][] = [
  ['no network', { networkError: 'Failed to fetch' }],
  ['a server error', { status: 500, json: { message: 'down' } }],
];

describe('the list', () => {
  it('reads the banners of the reply', async () => {
    backend.on('GET', '/banners', { json: { banners: [{ id: 4, title: 'Weekly challenge', imageUrl: 'https://cdn.example/w.jpg' }] } });
    expect(await bannerService.fetchBanners()).toMatchObject([{ key: '4', id: 4, title: 'Weekly challenge', imageUrl: 'https://cdn.example/w.jpg' }]);
  });

  it.each<[string, ScriptedReply]>([...FAILURES, ['an answer that is not JSON', { text: '<html>', contentType: 'text/html' }]])('%s gives none', async (_case, reply) => {
    backend.on('GET', '/banners', reply);
    expect(await bannerService.fetchBanners()).toEqual([]);
  });

  it('gives none when the list does not come in time', async () => {
    useFakeClock();
    backend.on('GET', '/banners', { hang: true });
    let list: unknown = 'waiting';
    void bannerService.fetchBanners().then((value) => (list = value));
    await advance(LIST_TIMEOUT_MS - 100);
    expect(list).toBe('waiting');
    await advance(100);
    expect(list).toEqual([]);
  });
});

describe('the reports', () => {
  it('reports the seen ids at once, and a click under the encoded id with an empty body', async () => {
    backend.on('POST', '/banners/seen', { json: { ok: true } }).on('POST', '/banners/a%2Fb%3F/click', { json: { ok: true } });
    await bannerService.reportSeen([3, 'a/b?']);
    await bannerService.reportClick('a/b?');
    expect(backend.requests.map(({ method, path, body }) => ({ method, path, body }))).toEqual([
      { method: 'POST', path: '/banners/seen', body: { ids: [3, 'a/b?'] } },
      { method: 'POST', path: '/banners/a%2Fb%3F/click', body: {} },
    ]);
  });

  it('sends no seen report without ids', async () => {
    await bannerService.reportSeen([]);
    expect(backend.requests).toEqual([]);
  });

  it.each(FAILURES)('drops the reports quietly on %s', async (_case, reply) => {
    backend.on('POST', '/banners/seen', reply).on('POST', '/banners/9/click', reply);
    await expect(bannerService.reportSeen([9])).resolves.toBeUndefined();
    await expect(bannerService.reportClick(9)).resolves.toBeUndefined();
  });
});
