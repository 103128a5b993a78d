import { BASE_URL } from './config';

export const REACHABILITY_TIMEOUT_MS = 5000;

/**
 * Whether the backend answers at all, as a sign of a working connection where the browser's own
 * (`navigator.onLine`) only knows that a network is plugged in. Any answer counts, whatever its
 * status; only a request that gets none (or none within 5 s) says the connection is down.
 */
export async function backendReachable(fetcher: typeof fetch = (...args) => globalThis.fetch(...args)): Promise<boolean> {
  try {
    // An opaque answer is enough: nothing of it is read.
    await fetcher(`${BASE_URL}/video-subjects`, { method: 'GET', mode: 'no-cors', cache: 'no-store', signal: AbortSignal.timeout(REACHABILITY_TIMEOUT_MS) });
    return true;
  } catch {
    return false;
  }
}
