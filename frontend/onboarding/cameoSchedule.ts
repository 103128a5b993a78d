// When Vale's next cameo over the main tabs is due: at most a few a day, well apart.
import { isRecord, numberOrZero, parseJson } from '../shell/json';

export const CAMEO_LOG_KEY = 'valeCameo:log';
export const DAILY_CAMEOS = 5;
export const CAMEO_GAP_MS = 240_000;
/** Added to the gap, so the check after it never lands a hair too early. */
export const GAP_MARGIN_MS = 1000;
export const BUSY_RETRY_MS = 30_000;
/** The longest delay a page timer takes; a longer one fires at once. */
export const MAX_TIMER_MS = 2 ** 31 - 1;

export interface CameoLog {
  /** The local day the count belongs to ("2026-3-1"). */
  day: string;
  count: number;
  /** When the last cameo started, in milliseconds since the epoch. */
  last: number;
}

export type CameoStep =
  | { kind: 'show'; log: CameoLog; nextCheckMs: number }
  /** `log`, when given, is a repaired log to store before waiting. */
  | { kind: 'wait'; ms: number; log?: CameoLog }
  | { kind: 'stop' };

export function clampDelay(ms: number): number {
  if (Number.isNaN(ms)) return MAX_TIMER_MS;
  return Math.min(MAX_TIMER_MS, Math.max(0, Math.round(ms)));
}

const between = (low: number, high: number, random: () => number) => clampDelay(low + (high - low) * random());

/** The first check after scheduling starts. */
export function firstCheckDelay(random: () => number): number {
  return between(100_000, 200_000, random);
}

/** Today's log: the stored one when it is today's, else a fresh count that keeps the last time. */
export function logForToday(stored: string | null, today: string): CameoLog {
  const value = parseJson(stored);
  const log = isRecord(value) ? value : {};
  const last = Math.max(0, numberOrZero(log.last));
  if (log.day !== today) return { day: today, count: 0, last };
  return { day: today, count: Math.max(0, numberOrZero(log.count)), last };
}

export interface CameoCheck {
  log: CameoLog;
  now: number;
  /** Whether nothing stands in the cameo's way at this moment. */
  canShow: boolean;
  random: () => number;
}

/** What a check decides: show a cameo now, look again later, or stop for the day. */
export function nextCameoStep({ log, now, canShow, random }: CameoCheck): CameoStep {
  if (log.count >= DAILY_CAMEOS) return { kind: 'stop' };
  // A last cameo "in the future" means the clock was set back. Counting the gap from it could
  // wait for ever; count it from now instead, and store that, so the wait happens once.
  if (log.last > now) return { kind: 'wait', ms: clampDelay(CAMEO_GAP_MS + GAP_MARGIN_MS), log: { ...log, last: now } };
  const since = now - log.last;
  if (since < CAMEO_GAP_MS) return { kind: 'wait', ms: clampDelay(CAMEO_GAP_MS - since + GAP_MARGIN_MS) };
  if (!canShow) return { kind: 'wait', ms: BUSY_RETRY_MS };
  return { kind: 'show', log: { day: log.day, count: log.count + 1, last: now }, nextCheckMs: between(360_000, 660_000, random) };
}
