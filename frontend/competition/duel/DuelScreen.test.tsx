import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { DialogButton } from '../../desktop/dialogShim';
import type { RouteProp, ScreenProps } from '../../shell/navigation/StackNavigator';
import { ApiError, type ApiResponse } from '../../shell/session/apiClient';
import { authService } from '../../shell/session/authService';
import { storage } from '../../shell/storage/storage';
import { resetLocalState } from '../../shell/testing/localState';
import { advance, flushIo, useFakeClock } from '../../shell/testing/clock';
import { manualVisibility } from '../../shell/testing/visibility';
import type { DuelState } from './duelRules';
import { DUEL_SERVICES, DuelScreen, type DuelServices, SUBJECT_KEY } from './DuelScreen';

const START = Date.UTC(2026, 11, 16, 12, 0, 0);
const iso = (ms: number) => new Date(ms).toISOString();
const SUBJECTS = [
  { id: 1, name: 'Mathematics' },
  { id: 3, name: 'Physics' },
];

/** A duel as the backend would send it, its clock `skewMs` away from the device's. */
function duel(over: Partial<DuelState> = {}, skewMs = 0): DuelState {
  return { id: 'd1', status: 'live', rounds: 7, serverNow: iso(Date.now() + skewMs), subject: { id: 3, name: 'Physics' }, me: { name: 'Ada', score: 0, correct: 0 }, opponent: { name: 'Tolu', score: 0, correct: 0, connected: true }, ...over };
}

function roundOf(index: number, fromNow: number, skewMs = 0) {
  const start = Date.now() + skewMs + fromNow;
  return { index, startsAt: iso(start), endsAt: iso(start + 15000), question: fromNow <= 0 ? { question: 'What is the unit of force?', options: [{ text: 'Newton' }, { text: 'Joule' }, { text: 'Watt' }] } : undefined };
}

type Reply = DuelState | Record<string, unknown> | Error;
const ok = (data: unknown): ApiResponse => ({ status: 200, data });

/** The backend's duel calls, answered from queues the test fills; a `get` answers the last state given. */
function scriptedDuels() {
  const calls: { kind: string; args: unknown[] }[] = [];
  let current: Reply | null = null;
  let skew = 0;
  const queues: Record<string, Reply[]> = {};
  const answerFor = (kind: string): Promise<ApiResponse> => {
    // Every read of the duel is made afresh, with the backend's time of that moment.
    const fresh = current && !(current instanceof Error) ? { ...current, serverNow: iso(Date.now() + skew) } : current;
    const next = queues[kind]?.shift() ?? (kind === 'get' ? fresh : null);
    if (next instanceof Error) return Promise.reject(next);
    if (next === null) return new Promise(() => undefined);
    return Promise.resolve(ok(next));
  };
  const call =
    (kind: string) =>
    (...args: unknown[]) => {
      calls.push({ kind, args });
      return answerFor(kind);
    };
  return {
    api: { start: call('start'), invite: call('invite'), join: call('join'), get: call('get'), answer: call('answer'), leave: call('leave') },
    queue(kind: string, ...replies: Reply[]) {
      (queues[kind] ??= []).push(...replies);
    },
    setCurrent(state: Reply, skewMs = 0) {
      current = state;
      skew = skewMs;
    },
    of: (kind: string) => calls.filter((c) => c.kind === kind).map((c) => c.args),
  };
}

let duels: ReturnType<typeof scriptedDuels>;
let stored: Map<string, string>;
let dialogs: { title: string; buttons: readonly DialogButton[] }[];
let shared: string[];
let sharedUnprompted: boolean[];
let busy: [string, boolean][];
const goBack = vi.fn();
let page: ReturnType<typeof manualVisibility>;

function services(over: Partial<DuelServices> = {}): DuelServices {
  return {
    duels: duels.api,
    getSubjects: () => Promise.resolve(SUBJECTS),
    getStats: () => Promise.resolve({ duel: { played: 4, wins: 3 } }),
    store: {
      getItem: (key) => Promise.resolve(stored.get(key) ?? null),
      setItem: (key, value) => {
        stored.set(key, value);
        return Promise.resolve();
      },
    },
    presence: {
      setBusy: (token, on) => {
        busy.push([token, on]);
      },
      onOnline: () => () => undefined,
      onlineNow: () => 12,
    },
    share: (text, unprompted) => {
      shared.push(text);
      sharedUnprompted.push(unprompted);
      return Promise.resolve(true);
    },
    confirm: (title, _message, buttons) => {
      dialogs.push({ title, buttons: buttons ?? [] });
    },
    page,
    ...over,
  };
}

function open(params?: Record<string, unknown>, over: Partial<DuelServices> = {}) {
  const navigation = { goBack } as unknown as ScreenProps['navigation'];
  const route = { key: 'Duel-1', name: 'Duel', params } as RouteProp<'Duel'>;
  return render(<DuelScreen navigation={navigation} route={route} services={services(over)} />);
}

const settle = () => act(() => flushIo());
const press = async (name: string | RegExp) => {
  fireEvent.click(screen.getByRole('button', { name }));
  await settle();
};
const goBackArrow = () => press('Go back');

beforeEach(() => {
  useFakeClock(START);
  duels = scriptedDuels();
  stored = new Map();
  dialogs = [];
  shared = [];
  sharedUnprompted = [];
  busy = [];
  goBack.mockReset();
  page = manualVisibility();
});
afterEach(() => {
  vi.useRealTimers();
});

describe('the lobby', () => {
  it('preselects the stored subject, shows the counts and holds the duel token while open', async () => {
    stored.set(SUBJECT_KEY, '3');
    const view = open();
    await settle();
    expect(screen.getByRole('button', { name: 'Find an opponent in Physics' })).toBeTruthy();
    expect(screen.getByText('12 students online')).toBeTruthy();
    expect(screen.getByText('Your duels: 4 played, 3 won')).toBeTruthy();
    view.unmount();
    expect(busy).toEqual([
      ['duel', true],
      ['duel', false],
    ]);
  });

  it("preselects each student's own last subject, the one kept before choices had owners going to the first student", async () => {
    await resetLocalState();
    await storage.setItem(SUBJECT_KEY, '3');
    duels.queue('start', duel({ status: 'searching', searching: { asking: 'Bola', asked: 2 }, round: undefined }));
    const opened = async (id: number) => {
      await authService.saveSession({ id, token: `t${String(id)}` });
      const view = open(undefined, { store: DUEL_SERVICES.store });
      await settle();
      return view;
    };
    const ada = await opened(1);
    expect(screen.getByRole('button', { name: 'Find an opponent in Physics' })).toBeTruthy();
    ada.unmount();
    const bola = await opened(2);
    await press('Find an opponent in Mathematics');
    bola.unmount();
    await opened(1);
    expect(screen.getByRole('button', { name: 'Find an opponent in Physics' })).toBeTruthy();
    expect(await storage.multiGet([SUBJECT_KEY, `${SUBJECT_KEY}.account.1`, `${SUBJECT_KEY}.account.2`])).toEqual([
      [SUBJECT_KEY, null],
      [`${SUBJECT_KEY}.account.1`, '3'],
      [`${SUBJECT_KEY}.account.2`, '1'],
    ]);
  });

  it('says when the subjects did not load, offers no start, and loads them again on a press', async () => {
    const getSubjects = vi.fn().mockRejectedValueOnce(new Error('offline')).mockResolvedValue([{ id: 3, name: 'Physics' }]);
    open(undefined, { getSubjects });
    await settle();
    expect(screen.getByRole<HTMLButtonElement>('button', { name: 'Find an opponent' }).disabled).toBe(true);
    fireEvent.click(screen.getByRole('button', { name: 'Subjects did not load. Tap to try again.' }));
    await settle();
    expect(getSubjects).toHaveBeenCalledTimes(2);
    expect(screen.getByRole('radio', { name: 'Physics' })).toBeTruthy();
  });

  it('searches on the chosen subject, stores it, and Cancel leaves at once back to the lobby', async () => {
    duels.queue('start', duel({ status: 'searching', searching: { asking: 'Bola', asked: 2 }, round: undefined }));
    duels.queue('leave', duel({ status: 'cancelled' }));
    open({ subjectId: 1 });
    await settle();
    fireEvent.click(screen.getByRole('radio', { name: 'Physics' }));
    await press('Find an opponent in Physics');
    expect(duels.of('start')).toEqual([[3]]);
    expect(stored.get(SUBJECT_KEY)).toBe('3');
    expect(screen.getByText('Asking Bola')).toBeTruthy();
    expect(screen.getByText('They have 20 seconds to accept. Anyone who opens a Physics duel now joins you straight away.')).toBeTruthy();
    expect(screen.getByText('2 asked so far · 12 students online')).toBeTruthy();
    await press('Cancel');
    expect(duels.of('leave')).toEqual([['d1']]);
    expect(screen.getByText('Battle someone on a subject')).toBeTruthy();
  });

  it('shows why a failed start did not happen, from the backend or the fallback', async () => {
    duels.queue('start', new ApiError('refused', 409, { message: 'This subject has too few questions for a duel yet. Choose another one.' }), new TypeError('Failed to fetch'));
    open();
    await settle();
    await press('Find an opponent in Mathematics');
    expect(screen.getByRole('alert').textContent).toBe('This subject has too few questions for a duel yet. Choose another one.');
    await press('Find an opponent in Mathematics');
    expect(screen.getByRole('alert').textContent).toBe('Could not start a duel. Check your connection and try again.');
  });

  it('shows the host-away notice for a duel called off while the host stayed away', async () => {
    duels.setCurrent(duel({ status: 'cancelled', endedReason: 'host_away', opponent: { name: 'Kemi', score: 0, correct: 0 } }));
    open({ duelId: 'd1' });
    await settle();
    expect(screen.getByText("Kemi didn't come back to the app in time, so that duel was called off. Start one of your own, or invite them back.")).toBeTruthy();
  });
});

describe('join codes', () => {
  it('keeps capitals and digits as typed, and refuses a short code without sending it', async () => {
    open();
    await settle();
    const field = screen.getByRole<HTMLInputElement>('textbox', { name: 'Invite code' });
    const joinButton = screen.getByRole<HTMLButtonElement>('button', { name: 'Join' });
    expect(joinButton.disabled).toBe(true);
    fireEvent.change(field, { target: { value: 'abc-12' } });
    expect(field.value).toBe('ABC12');
    // Pressable with a short code, so that the press is answered rather than ignored.
    await press('Join');
    const form = screen.getByRole('form', { name: 'Join with a code' });
    expect(within(form).getByRole('alert').textContent).toBe('The code has 6 letters and numbers.');
    expect(duels.of('join')).toEqual([]);
    fireEvent.change(field, { target: { value: 'ABC123' } });
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('joins a code from a link as it is, and a refusal returns to the lobby with its reason', async () => {
    duels.queue('join', new ApiError('gone', 410, { message: 'That invite has run out or been used.' }));
    open({ joinCode: 'abcdef123456' });
    await settle();
    expect(duels.of('join')).toEqual([['ABCDEF123456']]);
    expect(screen.getByRole('alert').textContent).toBe('That invite has run out or been used.');
    expect(screen.getByText('Battle someone on a subject')).toBeTruthy();
  });

  it('waits for the host after joining, and Leave goes back to the lobby', async () => {
    duels.queue('join', duel({ friend: true, waitingForHost: { host: 'Kemi' }, round: undefined }));
    open();
    await settle();
    fireEvent.change(screen.getByRole('textbox', { name: 'Invite code' }), { target: { value: 'k7p2qx' } });
    await press('Join');
    expect(duels.of('join')).toEqual([['K7P2QX']]);
    expect(screen.getByText('Waiting for Kemi to come back to Mentorvale. The duel starts the moment they do.')).toBeTruthy();
    await press('Leave');
    expect(duels.of('leave')).toEqual([['d1']]);
    expect(dialogs).toEqual([]);
    expect(screen.getByRole<HTMLInputElement>('textbox', { name: 'Invite code' }).value).toBe('');
  });
});

describe('a friend invite', () => {
  it('shares the invite on making it and again on request, reading the code out letter by letter', async () => {
    const invite = { code: 'K7P2QX', shareText: 'Duel me on Mentorvale: https://mentorvale.app/duel/K7P2QX', expiresAt: iso(START + 30 * 60000) };
    duels.queue('invite', duel({ status: 'searching', friend: true, invite, round: undefined }));
    open();
    await settle();
    await press('Invite a friend with a link');
    expect(duels.of('invite')).toEqual([[1]]);
    expect(shared).toEqual([invite.shareText]);
    expect(screen.getByLabelText('Invite code K 7 P 2 Q X').textContent).toBe('K7P2QX');
    expect(screen.getByText(/^Waiting for your friend · the link works until /)).toBeTruthy();
    await press('Share the invite');
    expect(shared).toHaveLength(2);
    // Only the copy on making the invite came without a press.
    expect(sharedUnprompted).toEqual([true, false]);
  });

  it('an expired link offers a new one on the same subject', async () => {
    duels.setCurrent(duel({ status: 'expired', friend: true, subject: { id: 3, name: 'Physics' }, round: undefined }));
    duels.queue('invite', new TypeError('Failed to fetch'));
    open({ duelId: 'd1' });
    await settle();
    expect(screen.getByText('Nobody joined with your link')).toBeTruthy();
    await press('Make a new link');
    expect(duels.of('invite')).toEqual([[3]]);
  });
});

describe('the match', () => {
  it('counts on the backend clock: a device two minutes fast still shows the full 15 s', async () => {
    const skew = -120000;
    duels.setCurrent(duel({ round: roundOf(0, 0, skew) }, skew), skew);
    open({ duelId: 'd1' });
    await settle();
    expect(screen.getByLabelText('Seconds left').textContent).toBe('15s');
    await act(() => advance(5000, 250));
    expect(screen.getByLabelText('Seconds left').textContent).toBe('10s');
  });

  it('counts down the intro and shows the question once its round starts', async () => {
    duels.setCurrent(duel({ round: roundOf(0, 2500) }));
    open({ duelId: 'd1' });
    await settle();
    expect(screen.getByText('PHYSICS DUEL')).toBeTruthy();
    expect(screen.getByLabelText('Starting in').textContent).toBe('3');
    duels.setCurrent(duel({ round: { ...roundOf(0, -40), startsAt: iso(START + 2500), endsAt: iso(START + 17500) } }));
    await act(() => advance(2600, 100));
    expect(screen.getByText('What is the unit of force?')).toBeTruthy();
    expect(screen.getByText('Tolu is thinking')).toBeTruthy();
  });

  it('sends one answer a round, fades the others while it travels, and shows the points', async () => {
    const state = duel({ round: roundOf(2, 0) });
    duels.setCurrent(state);
    let release: (reply: ApiResponse) => void = () => undefined;
    const answer = vi.fn(
      () =>
        new Promise<ApiResponse>((resolve) => {
          release = resolve;
        }),
    );
    open({ duelId: 'd1' }, { duels: { ...duels.api, answer } });
    await settle();
    expect(screen.getByLabelText('Question 3/7')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'A. Newton' }));
    fireEvent.click(screen.getByRole('button', { name: 'B. Joule' }));
    await settle();
    expect(answer.mock.calls).toEqual([['d1', 2, 'a']]);
    expect(screen.getByText('Waiting for Tolu to answer')).toBeTruthy();
    const answered = duel({ round: { ...roundOf(2, 0), myAnswer: { key: 'a', correct: true, correctKey: 'a', points: 18 } }, me: { name: 'Ada', score: 18, correct: 1 } });
    await act(async () => {
      release(ok({ state: answered, serverNow: answered.serverNow }));
      await flushIo();
    });
    expect(screen.getByText('Right! +18')).toBeTruthy();
    expect(screen.getByLabelText('You: 18 points')).toBeTruthy();
  });

  it('between rounds shows both picks and the next question countdown', async () => {
    duels.setCurrent(
      duel({
        round: roundOf(3, 2200),
        last: { question: 'Which is a vector?', options: [{ text: 'Mass' }, { text: 'Velocity' }], correctKey: 'b', myKey: 'a' },
      }),
    );
    open({ duelId: 'd1' });
    await settle();
    expect(screen.getByText('You picked A ✗')).toBeTruthy();
    expect(screen.getByText('Tolu ran out of time')).toBeTruthy();
    expect(screen.getByText('Next question in 3…')).toBeTruthy();
  });

  it.each<[string, string, number, number]>([
    ['Keep playing', 'stays', 0, 0],
    ['Leave', 'leaves, then closes', 1, 1],
  ])('backing out of a live duel asks first: %s %s', async (choice, _what, leaves, closes) => {
    duels.setCurrent(duel({ round: roundOf(0, 0) }));
    duels.queue('leave', duel({ status: 'finished', result: { outcome: 'lost', leftBy: 'me' } }));
    open({ duelId: 'd1' });
    await settle();
    await goBackArrow();
    expect(dialogs.map((d) => d.title)).toEqual(['Leave the duel?']);
    act(() => dialogs[0]?.buttons.find((b) => b.text === choice)?.onPress?.());
    await settle();
    expect(duels.of('leave')).toHaveLength(leaves);
    expect(goBack).toHaveBeenCalledTimes(closes);
  });

  it('closing the screen while searching sends one leave; after Cancel dropped the duel it sends none', async () => {
    const searching = duel({ status: 'searching', round: undefined });
    duels.setCurrent(searching);
    const first = open({ duelId: 'd1' });
    await settle();
    first.unmount();
    await act(() => advance(10, 10));
    expect(duels.of('leave')).toEqual([['d1']]);

    duels.queue('leave', duel({ status: 'cancelled' }));
    const second = open({ duelId: 'd1' });
    await settle();
    await press('Cancel');
    second.unmount();
    await act(() => advance(10, 10));
    expect(duels.of('leave')).toHaveLength(2);
  });
});

describe('the window closing or reloading', () => {
  const pageGoes = async () => {
    page.leave();
    await settle();
  };

  it.each<[string, () => Promise<void>, unknown[][]]>([
    ['an open invite is called off', async () => {
      duels.queue('invite', duel({ status: 'searching', friend: true, invite: { code: 'K7P2QX', shareText: 'Join me' }, round: undefined }));
      open();
      await settle();
      await press('Invite a friend with a link');
    }, [['d1', { keepalive: true }]]],
    ['a live match is left', async () => {
      duels.setCurrent(duel({ round: roundOf(1, 0) }));
      open({ duelId: 'd1' });
      await settle();
    }, [['d1', { keepalive: true }]]],
    ['a finished duel is left alone', async () => {
      duels.setCurrent(duel({ status: 'finished', result: { outcome: 'won' }, round: undefined }));
      open({ duelId: 'd1' });
      await settle();
    }, []],
  ])('%s', async (_, reach, leaves) => {
    await reach();
    await pageGoes();
    await pageGoes();
    expect(duels.of('leave')).toEqual(leaves);
  });

  it('sends no second leave after the student chose Leave, even before its reply', async () => {
    duels.setCurrent(duel({ round: roundOf(0, 0) }));
    open({ duelId: 'd1' });
    await settle();
    await goBackArrow();
    act(() => dialogs[0]?.buttons.find((b) => b.text === 'Leave')?.onPress?.());
    await settle();
    await pageGoes();
    expect(duels.of('leave')).toEqual([['d1']]);
  });
});

describe('the result', () => {
  it.each<[string, Partial<DuelState>, string, string]>([
    ['won', { result: { outcome: 'won' }, me: { name: 'Ada', score: 96, correct: 6 } }, 'You won!', '6 of 7 right, and quicker when it counted.'],
    ['left by the opponent', { result: { outcome: 'won', leftBy: 'opponent' } }, 'You won!', 'Tolu left, so the win is yours.'],
    ['draw', { result: { outcome: 'draw' } }, 'A draw!', 'Level on points. A rematch would settle it.'],
    ['lost', { result: { outcome: 'lost' }, me: { name: 'Ada', score: 30, correct: 2 } }, 'Tolu won this one', '2 of 7 right. Every question here is one you will see again.'],
  ])('%s', async (_case, over, title, line) => {
    duels.setCurrent(duel({ status: 'finished', round: undefined, ...over }));
    open({ duelId: 'd1' });
    await settle();
    expect(screen.getByRole('heading', { name: title })).toBeTruthy();
    expect(screen.getByText(line)).toBeTruthy();
  });

  it('Play again after a friend duel starts a random search on the same subject', async () => {
    duels.setCurrent(duel({ status: 'finished', friend: true, subject: { id: 3, name: 'Physics' }, result: { outcome: 'won' }, round: undefined }));
    duels.queue('start', duel({ id: 'd2', status: 'searching', round: undefined }));
    open({ duelId: 'd1', subjectId: 1 });
    await settle();
    await press('Play again');
    expect(duels.of('start')).toEqual([[3]]);
    expect(screen.getByText('Looking for someone free…')).toBeTruthy();
  });
});
