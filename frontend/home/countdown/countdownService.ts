// The exam countdown's settings from the backend, with the last good copy kept for use offline.
import { parseJson } from '../../shell/json';
import { clockOffset } from '../../shell/serverClock';
import { apiClient } from '../../shell/session/apiClient';
import { type KeyValueStore, storage } from '../../shell/storage/storage';
import { type ExamCountdown, readCountdown } from './countdownRules';

export type { ExamCountdown } from './countdownRules';

export const COUNTDOWN_KEY = 'jambCountdown';
export const COUNTDOWN_PATH = '/settings/jamb-countdown';
export const COUNTDOWN_TIMEOUT_MS = 8000;

interface Dependencies {
  api: Pick<typeof apiClient, 'get'>;
  store: Pick<KeyValueStore, 'getItem' | 'setItem'>;
  now: () => number;
}

export function createCountdownService(overrides: Partial<Dependencies> = {}) {
  const { api, store, now }: Dependencies = { api: apiClient, store: storage, now: () => Date.now(), ...overrides };

  async function stored(): Promise<ExamCountdown | null> {
    try {
      return readCountdown(parseJson(await store.getItem(COUNTDOWN_KEY)));
    } catch {
      return null;
    }
  }

  /**
   * The backend's settings with the offset of its clock, kept as the last good copy; on any
   * failure (no network, a time-out, an error or an unreadable reply) that stored copy, with the
   * offset it was stored with, or null.
   */
  async function getCountdown(): Promise<ExamCountdown | null> {
    let settings: ExamCountdown | null;
    try {
      const { data } = await api.get(COUNTDOWN_PATH, undefined, { timeoutMs: COUNTDOWN_TIMEOUT_MS });
      const read = readCountdown(data);
      settings = read && { ...read, offsetMs: clockOffset(read.serverNow, now()) };
    } catch (error) {
      console.warn('[countdownService] Could not load the exam countdown:', error);
      settings = null;
    }
    if (!settings) return stored();
    // Kept for offline use without holding the card back; a failed write only leaves an older copy.
    void Promise.resolve()
      .then(() => store.setItem(COUNTDOWN_KEY, JSON.stringify(settings)))
      .catch((error: unknown) => {
        console.warn('[countdownService] Could not keep the exam countdown:', error);
      });
    return settings;
  }

  return { getCountdown };
}

export const countdownService = createCountdownService();
export const { getCountdown } = countdownService;
