// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { clockOffset, serverNow } from '../../shell/serverClock';
import {
  asDuelState,
  backAction,
  canAnswer,
  checkJoinCode,
  duelHeader,
  type DuelState,
  duelStatsOf,
  duelSubjectId,
  duelView,
  friendWaitLine,
  lastOptionLook,
  matchPhase,
  optionLook,
  pickLine,
  searchTexts,
  spokenCode,
  endedNotice,
  isStale,
  opponentLine,
  pickSubject,
  pollDelay,
  questionCounter,
  resultLine,
  roundTimer,
  secondsLeft,
  shownKey,
  startCountdown,
} from './duelRules';

const T0 = Date.parse('2026-12-16T12:00:00.000Z');
const iso = (ms: number) => new Date(ms).toISOString();

function duel(over: Partial<DuelState> = {}): DuelState {
  return { id: 'd1', status: 'live', rounds: 7, subject: { id: 3, name: 'Physics' }, opponent: { name: 'Ada', score: 0, correct: 0 }, ...over };
}

const question = { question: 'Q?', options: [{ text: 'x' }, { text: 'y' }] };
const round = (index: number, extra: Partial<NonNullable<DuelState['round']>> = {}) => ({
  index,
  startsAt: iso(T0),
  endsAt: iso(T0 + 15000),
  question,
  ...extra,
});

describe('asDuelState', () => {
  it.each([
    ['null', null],
    ['empty object', {}],
    ['unknown status', { id: 'd1', status: 'paused' }],
    ['blank id', { id: '', status: 'live' }],
  ])('does not adopt %s', (_, value) => {
    expect(asDuelState(value)).toBeNull();
  });

  it('reads a record with a numeric id', () => {
    expect(asDuelState({ id: 5, status: 'searching', rounds: 7 })).toMatchObject({ id: 5, status: 'searching', rounds: 7 });
  });
});

describe('duelView', () => {
  it.each<[string, DuelState | null, string]>([
    ['no state', null, 'lobby'],
    ['cancelled with host_away', duel({ status: 'cancelled', endedReason: 'host_away', friend: true }), 'lobby'],
    ['friend search', duel({ status: 'searching', friend: true }), 'friendInvite'],
    ['live waiting for host', duel({ waitingForHost: { host: 'Ada' } }), 'waitingForHost'],
    ['random search', duel({ status: 'searching' }), 'searching'],
    ['expired friend duel', duel({ status: 'expired', friend: true }), 'expired'],
    ['finished', duel({ status: 'finished' }), 'result'],
    ['live', duel(), 'match'],
  ])('%s shows %s', (_, state, view) => {
    expect(duelView(state)).toBe(view);
  });

  it('explains a duel the host stayed away from, by name or as the friend', () => {
    expect(endedNotice(duel({ status: 'cancelled', endedReason: 'host_away' }))).toMatch(/^Ada didn't come back to the app in time/);
    expect(endedNotice(duel({ status: 'cancelled', endedReason: 'host_away', opponent: undefined }))).toMatch(/^Your friend didn't/);
    expect(endedNotice(duel({ status: 'cancelled' }))).toBeNull();
    // A search called off because its own host's screen went quiet blames nobody.
    expect(endedNotice(duel({ status: 'cancelled', endedReason: 'host_gone' }))).toBeNull();
  });

  it('says a duel cut off for both players ended with no winner, blaming neither', () => {
    const notice = endedNotice(duel({ status: 'cancelled', endedReason: 'abandoned' }));
    expect(notice).toMatch(/^Your duel with Ada was cut off: neither of you could reach Mentorvale/);
    expect(notice).toContain('no winner');
    expect(endedNotice(duel({ status: 'cancelled', endedReason: 'abandoned', opponent: undefined }))).toMatch(/^Your duel was cut off/);
  });
});

describe('pollDelay', () => {
  it.each([
    ['searching', duel({ status: 'searching' }), 1500],
    ['round starts in 300 ms', duel({ round: round(1, { startsAt: iso(T0 + 300) }) }), 340],
    ['round starts in 5 s', duel({ round: round(1, { startsAt: iso(T0 + 5000) }) }), 1000],
    ['round under way', duel({ round: round(1, { startsAt: iso(T0 - 2000) }) }), 1000],
    ['no round', duel(), 1000],
  ])('%s → %i ms', (_, state, delay) => {
    expect(pollDelay(state, T0)).toBe(delay);
  });
});

describe('round clock on the backend time', () => {
  it('a device clock two minutes fast still shows the full 15 s', () => {
    const localNow = T0 + 120000;
    const offset = clockOffset(iso(T0), localNow);
    const now = serverNow(offset, localNow);
    expect(secondsLeft(iso(T0 + 15000), now)).toBe(15);
    expect(roundTimer(iso(T0 + 15000), now)).toEqual({ remainingMs: 15000, startWidth: 1 });
    // Without the offset the round would look over already.
    expect(secondsLeft(iso(T0 + 15000), localNow)).toBe(0);
  });

  it.each([
    [14001, 15],
    [5000, 5],
    [1, 1],
    [-300, 0],
  ])('%i ms left shows %i s', (left, seconds) => {
    expect(secondsLeft(iso(T0 + left), T0)).toBe(seconds);
  });

  it('a round joined late starts its bar part way', () => {
    expect(roundTimer(iso(T0 + 6000), T0)).toEqual({ remainingMs: 6000, startWidth: 0.4 });
  });

  it('the start countdown never shows below 1', () => {
    expect(startCountdown(iso(T0 + 2100), T0)).toBe(3);
    expect(startCountdown(iso(T0 - 100), T0)).toBe(1);
  });
});

describe('isStale', () => {
  const answered = duel({ round: round(2, { myAnswer: { key: 'b', correct: true, correctKey: 'b', points: 17 } }) });

  it.each<[string, DuelState | null, DuelState, boolean]>([
    ['a poll without the answer after the answer reply', answered, duel({ round: round(2) }), true],
    ['an earlier round', duel({ round: round(3) }), duel({ round: round(2) }), true],
    ['live back to searching', duel(), duel({ status: 'searching' }), true],
    ['finished back to live', duel({ status: 'finished' }), duel({ round: round(6) }), true],
    ['the next round', answered, duel({ round: round(3) }), false],
    ['the same round with the answer', duel({ round: round(2) }), answered, false],
    ['the match starting', duel({ status: 'searching' }), duel({ round: round(0) }), false],
    ['another duel', answered, duel({ id: 'd2', status: 'searching' }), false],
    ['nothing shown yet', null, duel(), false],
  ])('%s → %s', (_, current, reply, stale) => {
    expect(isStale(current, reply)).toBe(stale);
  });
});

describe('answering', () => {
  it.each([
    ['a fresh question', duel({ round: round(1) }), null, true],
    ['a pick in flight for this round', duel({ round: round(1) }), { round: 1, key: 'a' }, false],
    ['a pick left from the last round', duel({ round: round(2) }), { round: 1, key: 'a' }, true],
    ['already answered', duel({ round: round(1, { myAnswer: { key: 'a', correct: false, points: 0 } }) }), null, false],
    ['no question yet', duel({ round: { index: 1 } }), null, false],
    ['finished', duel({ status: 'finished', round: round(1) }), null, false],
  ])('%s → %s', (_, state, pending, allowed) => {
    expect(canAnswer(state, pending)).toBe(allowed);
  });

  it('shows the backend answer over the pick, and the pick only for its round', () => {
    expect(shownKey(round(1), { round: 1, key: 'c' })).toBe('c');
    expect(shownKey(round(2), { round: 1, key: 'c' })).toBeNull();
    expect(shownKey(round(1, { myAnswer: { key: 'd', correct: false, points: 0 } }), { round: 1, key: 'c' })).toBe('d');
  });
});

describe('checkJoinCode', () => {
  it.each([
    ['abc-12', { kind: 'short', message: 'The code has 6 letters and numbers.' }],
    ['  ', { kind: 'none' }],
    ['--', { kind: 'none' }],
    ['abc123', { kind: 'join', code: 'ABC123' }],
    ['ABCDEF123456', { kind: 'join', code: 'ABCDEF123456' }],
  ])('%j → %j', (text, check) => {
    expect(checkJoinCode(text)).toEqual(check);
  });
});

describe('backAction', () => {
  it.each<[string, DuelState | null, string]>([
    ['searching', duel({ status: 'searching' }), 'leaveToLobby'],
    ['friend invite', duel({ status: 'searching', friend: true }), 'leaveToLobby'],
    ['waiting for the host', duel({ waitingForHost: { host: 'Ada' } }), 'leaveToLobby'],
    ['live', duel(), 'confirm'],
    ['finished', duel({ status: 'finished' }), 'close'],
    ['expired', duel({ status: 'expired' }), 'close'],
    ['lobby', null, 'close'],
  ])('%s → %s', (_, latest, action) => {
    expect(backAction(latest)).toBe(action);
  });
});

describe('pickSubject', () => {
  const subjects = [{ id: 3 }, { id: 7 }];
  it.each([
    ['the route subject, given as text', '7', '3', 7],
    ['the stored subject compared as text', null, '7', 7],
    ['the first when the stored one is gone', null, '99', 3],
    ['the first when the route one is gone', 99, null, 3],
  ])('%s', (_, routeId, stored, picked) => {
    expect(pickSubject(subjects, routeId, stored)).toBe(picked);
  });

  it('none without subjects', () => {
    expect(pickSubject([], 3, '3')).toBeNull();
  });
});

describe('texts', () => {
  it.each<[string, Partial<DuelState>, string]>([
    ['left by the opponent', { result: { outcome: 'won', leftBy: 'opponent' } }, 'Ada left, so the win is yours.'],
    ['left by me', { result: { outcome: 'lost', leftBy: 'me' } }, 'You left, so this one goes to Ada.'],
    ['won', { result: { outcome: 'won' }, me: { score: 80, correct: 5 } }, '5 of 7 right, and quicker when it counted.'],
    ['draw', { result: { outcome: 'draw' } }, 'Level on points. A rematch would settle it.'],
    ['lost', { result: { outcome: 'lost' }, me: { score: 0, correct: 2 } }, '2 of 7 right. Every question here is one you will see again.'],
  ])('result line: %s', (_, over, line) => {
    expect(resultLine(duel({ status: 'finished', ...over }))).toBe(line);
  });

  it.each([
    [{ answeredNow: true, connected: true }, false, 'Ada has answered'],
    [{ answeredNow: false, connected: true }, true, 'Waiting for Ada to answer'],
    [{ answeredNow: false, connected: false }, false, "Ada is thinking · Ada's connection is slow"],
  ])('opponent line %j', (opponent, answered, line) => {
    expect(opponentLine(duel({ opponent: { name: 'Ada', score: 0, correct: 0, ...opponent } }), answered)).toBe(line);
  });

  it('the counter shows the last question when there is no round', () => {
    expect(questionCounter(duel({ round: round(0) }))).toBe('1/7');
    expect(questionCounter(duel())).toBe('7/7');
  });
});

describe('matchPhase', () => {
  const last = { question: 'Q0', options: [{ text: 'x' }], correctKey: 'a' };
  it.each<[string, Partial<DuelState>, string]>([
    ['the first round still ahead', { round: round(0, { startsAt: iso(T0 + 2000), question: undefined }) }, 'intro'],
    ['a later round ahead, with the last one to show', { round: round(3, { startsAt: iso(T0 + 2000), question: undefined }), last }, 'between'],
    ['a later round ahead without a last one', { round: round(3, { startsAt: iso(T0 + 2000), question: undefined }) }, 'waiting'],
    ['a round under way', { round: round(3), last }, 'question'],
    ['no round yet', {}, 'waiting'],
  ])('%s: %s', (_case, over, phase) => {
    expect(matchPhase(duel(over), T0)).toBe(phase);
  });
});

describe('option looks', () => {
  const answered = (key: string, correct: boolean) => round(1, { myAnswer: { key, correct, correctKey: 'b', points: correct ? 15 : 0 } });
  it.each<[string, ReturnType<typeof round>, { round: number; key: string } | null, string[]]>([
    ['nothing picked', round(1), null, ['idle', 'idle', 'idle']],
    ['a pick on its way fades the rest', round(1), { round: 1, key: 'c' }, ['faded', 'faded', 'idle']],
    ["a pick for another round counts for nothing", round(1), { round: 0, key: 'c' }, ['idle', 'idle', 'idle']],
    ['a wrong answer, with the right one marked', answered('a', false), null, ['wrong', 'right', 'faded']],
    ['a right answer', answered('b', true), null, ['faded', 'right', 'faded']],
  ])('%s', (_case, shownRound, pending, looks) => {
    expect(['a', 'b', 'c'].map((key) => optionLook(key, shownRound, pending))).toEqual(looks);
  });

  it('between rounds marks the right option and the student own wrong pick', () => {
    const last = { question: 'Q', options: [], correctKey: 'b', myKey: 'c', opponentKey: 'b' };
    expect(['a', 'b', 'c'].map((key) => lastOptionLook(key, last))).toEqual(['faded', 'right', 'wrong']);
  });

  it.each([
    ['You', 'b', 'b', 'You picked B ✓'],
    ['Tolu', 'a', 'b', 'Tolu picked A ✗'],
    ['You', undefined, 'b', 'You ran out of time'],
  ])('%s picked %s', (who, key, right, line) => {
    expect(pickLine(who, key, right)).toBe(line);
  });
});

describe('waiting texts', () => {
  it('reads a code out letter by letter', () => {
    expect(spokenCode('ABC123')).toBe('Invite code A B C 1 2 3');
  });

  it.each([
    ['the clocks agreeing', iso(T0), 0, 'Waiting for your friend · the link works until 12:00'],
    ['the backend 39 hours ahead', iso(T0), 39 * 3600_000, 'Waiting for your friend · the link works until 21:00'],
    ['no end', undefined, 0, 'Waiting for your friend'],
  ])('the friend wait, %s', (_case, expiresAt, offset, line) => {
    expect(friendWaitLine(expiresAt, offset, (ms) => new Date(ms).toISOString().slice(11, 16))).toBe(line);
  });

  it.each<[string, Partial<DuelState>, number, [string, string, string]]>([
    ['asking someone', { searching: { asking: 'Bola', asked: 2 } }, 1, ['Asking Bola', 'They have 20 seconds to accept. Anyone who opens a Physics duel now joins you straight away.', '2 asked so far · 1 student online']],
    ['between asks', { searching: { asking: null, asked: 0 } }, 5, ['Looking for someone free…', 'Anyone who opens a Physics duel now joins you straight away.', '5 students online']],
  ])('the search %s', (_case, over, online, texts) => {
    const shown = searchTexts(duel({ status: 'searching', ...over }), online);
    expect([shown.title, shown.text, shown.note]).toEqual(texts);
  });

  it.each<[Parameters<typeof duelHeader>[0], { title: string; subtitle?: string }]>([
    ['searching', { title: 'English duel', subtitle: 'Finding you an opponent' }],
    ['match', { title: 'English duel', subtitle: 'You vs Ada' }],
    ['expired', { title: 'Quiz duel' }],
  ])('names the subject as the app does in the %s header', (view, header) => {
    expect(duelHeader(view, duel({ subject: { id: 1, name: 'Use of English' } }))).toEqual(header);
  });
});

describe('duel statistics and subjects', () => {
  it.each([
    [{ duel: { played: 4, wins: 3 } }, { played: 4, wins: 3 }],
    [{ duel: { played: '4' } }, { played: 0, wins: 0 }],
    [{ beatTheClock: {} }, null],
    [null, null],
  ])('reads %j', (stats, read) => {
    expect(duelStatsOf(stats)).toEqual(read);
  });

  it.each<[string, DuelState | null, number]>([
    ['no duel: the selected subject', null, 1],
    ['a finished duel: its own subject', duel({ status: 'finished' }), 3],
    ['an expired duel: its own subject', duel({ status: 'expired' }), 3],
    ['a cancelled duel: the selected subject', duel({ status: 'cancelled' }), 1],
  ])('%s', (_case, state, subject) => {
    expect(duelSubjectId(state, 1)).toBe(subject);
  });
});
