// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { CAMEO_GAP_MS, clampDelay, firstCheckDelay, logForToday, MAX_TIMER_MS, nextCameoStep } from './cameoSchedule';

const NOW = new Date(2026, 2, 1, 15, 0).getTime();
const TODAY = '2026-3-1';
const low = () => 0;
const high = () => 0.999999;

describe('logForToday', () => {
  it.each<[string, string | null, { count: number; last: number }]>([
    ["today's log unchanged", JSON.stringify({ day: TODAY, count: 3, last: 1234 }), { count: 3, last: 1234 }],
    ["yesterday's log: a new count, the same last time", JSON.stringify({ day: '2026-2-28', count: 5, last: 1234 }), { count: 0, last: 1234 }],
    ['no log', null, { count: 0, last: 0 }],
    ['not JSON', '{oops', { count: 0, last: 0 }],
    ['fields of the wrong kind', JSON.stringify({ day: TODAY, count: 'many', last: null }), { count: 0, last: 0 }],
  ])('%s', (_case, stored, expected) => {
    expect(logForToday(stored, TODAY)).toEqual({ day: TODAY, ...expected });
  });
});

describe('nextCameoStep', () => {
  const log = (count: number, last: number) => ({ day: TODAY, count, last });

  it('shows when the gap has passed and nothing is in the way, then waits 360 to 660 s', () => {
    expect(nextCameoStep({ log: log(2, NOW - CAMEO_GAP_MS), now: NOW, canShow: true, random: low })).toEqual({
      kind: 'show',
      log: { day: TODAY, count: 3, last: NOW },
      nextCheckMs: 360_000,
    });
    const late = nextCameoStep({ log: log(0, 0), now: NOW, canShow: true, random: high });
    expect(late.kind === 'show' && late.nextCheckMs).toBe(660_000);
  });

  it.each<[string, { count: number; last: number; canShow: boolean }, unknown]>([
    ['five today: stop', { count: 5, last: 0, canShow: true }, { kind: 'stop' }],
    ['more than five: stop', { count: 9, last: 0, canShow: true }, { kind: 'stop' }],
    ['100 s after the last: wait out the gap plus a second', { count: 1, last: NOW - 100_000, canShow: true }, { kind: 'wait', ms: 141_000 }],
    ['busy: again in 30 s', { count: 1, last: NOW - CAMEO_GAP_MS - 1, canShow: false }, { kind: 'wait', ms: 30_000 }],
    ['the gap counts before being busy', { count: 1, last: NOW - 200_000, canShow: false }, { kind: 'wait', ms: 41_000 }],
  ])('%s', (_case, { count, last, canShow }, step) => {
    expect(nextCameoStep({ log: log(count, last), now: NOW, canShow, random: low })).toEqual(step);
  });

  it('after midnight the count starts again but the gap to the last cameo still holds', () => {
    const midnight = new Date(2026, 2, 2, 0, 0, 30).getTime();
    const fresh = logForToday(JSON.stringify({ day: TODAY, count: 5, last: midnight - 60_000 }), '2026-3-2');
    expect(nextCameoStep({ log: fresh, now: midnight, canShow: true, random: low })).toEqual({ kind: 'wait', ms: 181_000 });
  });

  it.each([
    ['a minute ahead', 60_000],
    ['a year ahead', 365 * 24 * 3600 * 1000],
  ])('a last cameo %s of the clock waits the gap from now once, then shows', (_case, ahead) => {
    const first = nextCameoStep({ log: log(1, NOW + ahead), now: NOW, canShow: true, random: low });
    expect(first).toEqual({ kind: 'wait', ms: CAMEO_GAP_MS + 1000, log: log(1, NOW) });
    if (first.kind !== 'wait' || !first.log) throw new Error('expected a repaired log');
    const later = NOW + first.ms;
    expect(nextCameoStep({ log: first.log, now: later, canShow: true, random: low })).toMatchObject({ kind: 'show', log: { count: 2, last: later } });
  });
});

describe('delays', () => {
  it.each([
    [low, 100_000],
    [() => 0.5, 150_000],
    [high, 200_000],
  ])('the first check is due in 100 to 200 s', (random, ms) => {
    expect(firstCheckDelay(random)).toBe(ms);
  });

  it.each([
    [-5, 0],
    [1.6, 2],
    [2 ** 40, MAX_TIMER_MS],
    [Number.POSITIVE_INFINITY, MAX_TIMER_MS],
    [Number.NaN, MAX_TIMER_MS],
  ])('%d ms is clamped to the timer range as %d', (ms, clamped) => {
    expect(clampDelay(ms)).toBe(clamped);
  });
});
