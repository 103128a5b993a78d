// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { barFraction, inviteToShow } from './duelInviteRules';

const SERVER = '2026-01-05T09:07:00.000Z';
const LOCAL = Date.UTC(2026, 0, 5, 9, 0, 0);
const invite = (expiresAt: string) => ({ duelId: 5, expiresAt, from: 'Ada', subject: 'Physics' });

describe('inviteToShow', () => {
  it.each([
    ['2 s left is shown', '2026-01-05T09:07:02.000Z', SERVER, LOCAL + 2000],
    ['1.999 s left is dropped', '2026-01-05T09:07:01.999Z', SERVER, null],
    ['an unreadable end is dropped', 'soon', SERVER, null],
    ['a reply without the backend time is dropped', '2026-01-05T09:07:20.000Z', undefined, null],
  ])('%s', (_case, expiresAt, serverNow, deadline) => {
    expect(inviteToShow(invite(expiresAt), serverNow, LOCAL, new Set())?.deadline ?? null).toBe(deadline);
  });

  it('drops a duel already shown, whatever its id type', () => {
    expect(inviteToShow(invite('2026-01-05T09:07:20.000Z'), SERVER, LOCAL, new Set(['5']))).toBeNull();
  });
});

describe('barFraction', () => {
  const shown = { duelId: 5, from: 'Ada', subject: 'Physics', deadline: LOCAL + 20_000, openMs: 20_000 };
  it.each([
    [LOCAL, 1],
    [LOCAL + 10_000, 0.5],
    [LOCAL + 25_000, 0],
  ])('at %i the bar is %d full', (now, fraction) => {
    expect(barFraction(shown, now)).toBe(fraction);
  });
});
