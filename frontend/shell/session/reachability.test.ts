import { describe, expect, it, vi } from 'vitest';
import { backendReachable } from './reachability';

describe('backendReachable', () => {
  it.each<[string, () => Promise<Response>, boolean]>([
    ['any answer, an error status too', () => Promise.resolve(new Response(null, { status: 503 })), true],
    ['no answer at all', () => Promise.reject(new TypeError('Failed to fetch')), false],
    ['no answer in time', () => Promise.reject(new DOMException('timed out', 'TimeoutError')), false],
  ])('says %s', async (_case, answer, reachable) => {
    const fetcher = vi.fn<typeof fetch>(answer);
    expect(await backendReachable(fetcher)).toBe(reachable);
    expect(fetcher.mock.calls[0]?.[1]).toMatchObject({ mode: 'no-cors' });
  });
});
