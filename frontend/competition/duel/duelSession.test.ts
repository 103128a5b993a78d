// @vitest-environment node
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Id } from '../../shell/ids';
import { ApiError, type ApiResponse } from '../../shell/session/apiClient';
import { advance, flushIo, useFakeClock } from '../../shell/testing/clock';
import type { DuelState } from './duelRules';
import { createDuelSession, type DuelSession } from './duelSession';

const START = Date.UTC(2026, 11, 16, 12, 0, 0);
const iso = (ms: number) => new Date(ms).toISOString();

function live(over: Partial<DuelState> = {}): DuelState {
  return {
    id: 'd 1',
    status: 'live',
    rounds: 7,
    serverNow: iso(Date.now()),
    subject: { id: 3, name: 'Physics' },
    round: { index: 0, startsAt: iso(Date.now() - 1000), endsAt: iso(Date.now() + 14000), question: { question: 'Q?', options: [{ text: 'x' }, { text: 'y' }] } },
    ...over,
  };
}

/** A backend whose replies the test hands out one at a time, in any order. */
function fakeBackend() {
  const calls: { kind: 'get' | 'answer' | 'leave'; id: Id; args: unknown[]; reply: (data: unknown) => void; fail: (error: unknown) => void }[] = [];
  const call =
    (kind: 'get' | 'answer' | 'leave') =>
    (id: Id, ...args: unknown[]) =>
      new Promise<ApiResponse>((resolve, reject) => {
        calls.push({ kind, id, args, reply: (data) => {
            resolve({ status: 200, data });
          }, fail: reject });
      });
  return { calls, api: { get: call('get'), answer: call('answer'), leave: call('leave') }, of: (kind: string) => calls.filter((c) => c.kind === kind) };
}

let backend: ReturnType<typeof fakeBackend>;
const onChange = vi.fn();

beforeEach(() => {
  useFakeClock(START);
  backend = fakeBackend();
});
afterEach(() => {
  vi.useRealTimers();
  onChange.mockReset();
});

describe('a state handed in through the route', () => {
  it('is the latest state at once: closing in the first moments still leaves, and the offset waits for a reply', () => {
    const session = createDuelSession({ api: backend.api, onChange });
    session.show(live({ serverNow: iso(START + 120000) }));
    expect(session.offset()).toBe(0);
    session.close();
    expect(backend.of('leave').map((c) => c.id)).toEqual(['d 1']);
  });

  it('takes the offset from the first adopted reply', async () => {
    const session = createDuelSession({ api: backend.api, onChange });
    session.show(live());
    await advance(1000);
    backend.of('get')[0]?.reply(live({ serverNow: iso(Date.now() - 120000) }));
    await flushIo();
    expect(session.offset()).toBe(-120000);
    session.close();
  });
});

describe('polling', () => {
  it.each([
    ['searching', live({ status: 'searching', round: undefined }), 1500],
    ['a round starting in 300 ms', live({ round: { index: 1, startsAt: iso(START + 300), endsAt: iso(START + 15300) } }), 340],
    ['a round under way', live(), 1000],
  ])('%s polls after %i ms', async (_, state, delay) => {
    const session = createDuelSession({ api: backend.api, onChange });
    session.show(state);
    await advance(delay - 20, 10);
    expect(backend.of('get')).toHaveLength(0);
    await advance(20, 10);
    expect(backend.of('get')).toHaveLength(1);
    session.close();
  });

  it('stops once the duel is over, and takes no reply that comes after the screen closed', async () => {
    const session = createDuelSession({ api: backend.api, onChange });
    session.show(live());
    await advance(1000);
    backend.of('get')[0]?.reply(live({ status: 'finished', result: { outcome: 'won' } }));
    await advance(3000);
    expect(backend.of('get')).toHaveLength(1);

    session.show(live({ id: 'd2' }));
    await advance(1000);
    session.close();
    backend.of('get')[1]?.reply(live({ id: 'd2', round: { index: 3 } }));
    await flushIo();
    expect(session.state()?.round?.index).toBe(0);
  });
});

describe('answering', () => {
  const answered = (key: string) => live({ round: { ...live().round, index: 0, myAnswer: { key, correct: true, correctKey: key, points: 18 } } });

  it('sends one answer; a second tap while it is in flight sends nothing', () => {
    const session = createDuelSession({ api: backend.api, onChange });
    session.show(live());
    void session.answer('b');
    void session.answer('c');
    expect(backend.of('answer').map((c) => [c.id, ...c.args])).toEqual([['d 1', 0, 'b']]);
    expect(session.pending()).toEqual({ round: 0, key: 'b' });
    session.close();
  });

  it('a poll reply while the answer is in flight keeps the pick until the next round', async () => {
    const session = createDuelSession({ api: backend.api, onChange });
    session.show(live());
    await advance(1000);
    void session.answer('b');
    backend.of('get')[0]?.reply(live());
    await flushIo();
    void session.answer('c');
    expect(backend.of('answer')).toHaveLength(1);
    expect(session.pending()).toEqual({ round: 0, key: 'b' });
    session.adopt(live({ round: { index: 1, startsAt: iso(Date.now() + 2000) } }));
    expect(session.pending()).toBeNull();
    session.close();
  });

  it('a poll sent before the answer reply and arriving after it does not take the answer back', async () => {
    const session = createDuelSession({ api: backend.api, onChange });
    session.show(live());
    await advance(1000);
    void session.answer('b');
    backend.of('answer')[0]?.reply({ state: answered('b') });
    await flushIo();
    backend.of('get')[0]?.reply(live());
    await flushIo();
    expect(session.state()?.round?.myAnswer?.key).toBe('b');
    session.close();
  });

  it.each([
    [409, { round: 0, key: 'b' }],
    [500, null],
    [0, null],
  ])('a refusal with status %i leaves the pick %j and reloads the duel', async (status, pick) => {
    const session = createDuelSession({ api: backend.api, onChange });
    session.show(live());
    void session.answer('b');
    backend.of('answer')[0]?.fail(status ? new ApiError('refused', status, null) : new TypeError('Failed to fetch'));
    await flushIo();
    expect(session.pending()).toEqual(pick);
    expect(backend.of('get').map((c) => c.id)).toEqual(['d 1']);
    session.close();
  });
});

describe('leaving', () => {
  it.each<[string, DuelState | null, number]>([
    ['searching', live({ status: 'searching', round: undefined }), 1],
    ['live', live(), 1],
    ['finished', live({ status: 'finished' }), 0],
    ['cancelled', live({ status: 'cancelled' }), 0],
    ['dropped to the lobby', null, 0],
  ])('closing while %s sends %i leave', (_, state, leaves) => {
    const session = createDuelSession({ api: backend.api, onChange });
    session.show(live());
    session.show(state);
    session.close();
    session.close();
    expect(backend.of('leave')).toHaveLength(leaves);
  });

  it('a leave that has been answered leaves nothing for the close to send', async () => {
    const session = createDuelSession({ api: backend.api, onChange });
    session.show(live());
    const left = session.leave();
    backend.of('leave')[0]?.reply(live({ status: 'finished', result: { outcome: 'lost', leftBy: 'me' } }));
    await left;
    session.close();
    expect(backend.of('leave')).toHaveLength(1);
  });
});

describe('the page going away', () => {
  const searching = live({ status: 'searching', round: undefined });
  const invite = live({ status: 'searching', friend: true, invite: { code: 'K7P2QX', shareText: 'Join me' }, round: undefined });
  const leaves = () => backend.of('leave').map((c) => [c.id, ...c.args]);

  it.each<[string, DuelState, boolean]>([
    ['a search', searching, true],
    ['a friend invite', invite, true],
    ['a live duel', live(), true],
    ['a friend waiting for the host', live({ waitingForHost: { host: 'Kemi' }, round: undefined }), true],
    ['a duel that is over', live({ status: 'finished', result: { outcome: 'won' } }), false],
  ])('with %s open sends one leave that outlives the page (or none)', (_, state, sends) => {
    const session = createDuelSession({ api: backend.api, onChange });
    session.show(state);
    session.pageGone();
    session.pageGone();
    session.close();
    expect(leaves()).toEqual(sends ? [['d 1', { keepalive: true }]] : []);
  });

  it.each<[string, (session: DuelSession) => Promise<void>]>([
    ['through a leave still on its way', async (session) => {
      void session.leave();
      await flushIo();
    }],
    ['through a leave that was answered', async (session) => {
      const left = session.leave();
      backend.of('leave')[0]?.reply(live({ status: 'finished', result: { outcome: 'lost', leftBy: 'me' } }));
      await left;
    }],
    ['by Cancel of the search', async (session) => {
      session.show(searching);
      void session.leave();
      session.show(null);
      await flushIo();
    }],
    ['by closing the screen', async (session) => {
      session.close();
      await flushIo();
    }],
  ])('after the student left %s, sends no second leave', async (_, before) => {
    const session = createDuelSession({ api: backend.api, onChange });
    session.show(live());
    await before(session);
    session.pageGone();
    session.close();
    expect(leaves()).toEqual([['d 1']]);
  });

  it('sends the leave again when the student\'s own one failed', async () => {
    const session = createDuelSession({ api: backend.api, onChange });
    session.show(live());
    const left = session.leave();
    backend.of('leave')[0]?.fail(new TypeError('Failed to fetch'));
    await left;
    session.pageGone();
    expect(leaves()).toEqual([['d 1'], ['d 1', { keepalive: true }]]);
  });
});
