// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { clockOffset, serverNow, timeOf } from './serverClock';

describe('the backend clock', () => {
  const local = Date.parse('2026-04-18T07:00:00Z');

  it.each([
    ['an ISO time an hour ahead', '2026-04-18T08:00:00Z', 3_600_000],
    ['milliseconds behind', local - 90_000, -90_000],
    ['no serverNow', undefined, 0],
    ['text that is no time', 'soon', 0],
    ['an empty text', '', 0],
  ])('offset from %s', (_name, value, offset) => {
    expect(clockOffset(value, local)).toBe(offset);
  });

  it('counts on local time plus the offset, ignoring an unreadable offset', () => {
    expect(serverNow(3_600_000, local)).toBe(local + 3_600_000);
    expect(serverNow(Number.NaN, local)).toBe(local);
    expect(serverNow('60', local)).toBe(local);
  });

  it('reads only real times', () => {
    expect(timeOf('2026-04-18T07:00:00Z')).toBe(local);
    expect(timeOf(Number.POSITIVE_INFINITY)).toBeNull();
    expect(timeOf(null)).toBeNull();
  });
});
