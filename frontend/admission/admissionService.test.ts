import { beforeEach, describe, expect, it, vi } from 'vitest';
import { analyseGap, createAdmissionService, CUTOFF_CACHE_KEY, type CutoffData, EMPTY_GOAL, GOAL_KEY, GOAL_SYNC_TIMEOUT_MS, goalKey } from './admissionService';
import { FALLBACK_COURSES, FALLBACK_UNIVERSITIES } from './admissionTables';
import { authService } from '../shell/session/authService';
import { storage } from '../shell/storage/storage';
import { advance, flushIo, useFakeClock } from '../shell/testing/clock';
import { failStorage, resetLocalState } from '../shell/testing/localState';
import { scriptedFetch, type ScriptedFetch } from '../shell/testing/scriptedFetch';
import { waitUntil } from '../shell/testing/wait';

const DAY = 86_400_000;
const START = Date.UTC(2026, 4, 1, 9, 0, 0);

let backend: ScriptedFetch;
let warn: ReturnType<typeof vi.spyOn>;
let clock: number;
const service = createAdmissionService({ now: () => clock });

const stored = async (key: string) => JSON.parse((await storage.getItem(key)) ?? 'null') as unknown;

beforeEach(async () => {
  await resetLocalState();
  vi.restoreAllMocks();
  backend = scriptedFetch();
  vi.stubGlobal('fetch', backend.fetch);
  warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  clock = START;
});

const lagosLaw = { state: 'Lagos', universityId: 61, universityName: 'University of Lagos', courseId: 52, courseName: 'Law', targetYear: 2027 };
const signIn = (id: string) => authService.saveSession({ id, token: `${id}-token` });

const figures = (jambCutoff: unknown, year: unknown = 2025) => ({ jambCutoff, year }) as CutoffData;

describe('analyseGap', () => {
  it.each<[string, unknown, unknown, object]>([
    ['behind', 250, 55, { target: 250, projected: 220, gap: 30, onTrack: false, perSubject: 8, year: 2025 }],
    ['ahead', 280, 75, { target: 280, projected: 300, gap: -20, onTrack: true, perSubject: 0, year: 2025 }],
    ['exactly on the mark', 200, 50, { projected: 200, gap: 0, onTrack: true, perSubject: 0 }],
    ['one mark behind needs one in a subject', 201, 50, { gap: 1, onTrack: false, perSubject: 1 }],
    ['an average of 0', 180, 0, { projected: 0, gap: 180, perSubject: 45 }],
    // 62.625 % is 250.5 marks, which rounds up; dividing by 100 first lands just under it.
    ['half a mark rounds up', 260, 62.625, { projected: 251, gap: 9, perSubject: 3 }],
  ])('%s', (_name, mark, average, expected) => {
    expect(analyseGap({ cutoff: figures(mark), practiceAveragePercent: average })).toMatchObject(expected);
  });

  it('gives the year as null when the figures have none', () => {
    expect(analyseGap({ cutoff: figures(250, null), practiceAveragePercent: 50 })?.year).toBeNull();
  });

  it.each<[string, unknown, unknown]>([
    ['no figures', null, 50],
    ['no mark', undefined, 50],
    ['a mark of 0', 0, 50],
    ['a negative mark', -10, 50],
    ['a mark that is not a number', NaN, 50],
    ['an infinite mark', Infinity, 50],
    ['a mark as text', '250', 50],
    ['no average', 250, undefined],
    ['an average as text', 250, '55'],
    ['an average that is not a number', 250, NaN],
    ['an infinite average', 250, -Infinity],
  ])('is null for %s', (_name, mark, average) => {
    const cutoff = mark === null ? null : figures(mark);
    expect(analyseGap({ cutoff, practiceAveragePercent: average })).toBeNull();
  });
});

describe('getCutoff', () => {
  const verified = {
    status: 'verified',
    data: { jambCutoff: 250, postUtmeCutoff: 60, aggregateCutoff: 68.5, year: 2025, courseName: 'Law', source: { name: 'Handbook', url: null } },
    meta: { universityId: 61, courseId: 52 },
  };

  it('asks nothing of the backend without both ids or for a built-in row', async () => {
    expect(await service.getCutoff({ universityId: 61 })).toEqual({ status: 'unavailable', data: null });
    expect(await service.getCutoff({ universityId: '', courseId: 52 })).toEqual({ status: 'unavailable', data: null });
    expect(await service.getCutoff({ universityId: 61, courseId: -52 })).toEqual({ status: 'unavailable', data: null, reason: 'local_row' });
    expect(await service.getCutoff({ universityId: -61, courseId: 52 })).toMatchObject({ reason: 'local_row' });
    expect(backend.requests).toEqual([]);
  });

  it('answers a verified mark from the backend and keeps a dated copy per pair', async () => {
    backend.on('GET', '/admission/cutoff', { json: verified });
    expect(await service.getCutoff({ universityId: 61, courseId: 52, year: 2025 })).toEqual({ status: 'verified', data: verified.data, source: 'api' });
    await service.getCutoff({ universityId: '61', courseId: '53' });
    expect(backend.requests.map((request) => request.query)).toEqual(['universityId=61&courseId=52&year=2025', 'universityId=61&courseId=53']);
    expect(await stored(CUTOFF_CACHE_KEY)).toEqual({
      '61:52': { ...verified.data, cachedAt: new Date(START).toISOString() },
      '61:53': { ...verified.data, cachedAt: new Date(START).toISOString() },
    });
  });

  it.each<[string, object, object]>([
    ['unverified', { status: 'unverified', data: null, meta: { reason: 'not confirmed' } }, { status: 'unverified', data: null, meta: { reason: 'not confirmed' } }],
    ['unavailable', { status: 'unavailable', data: null, meta: { reason: 'none held' } }, { status: 'unavailable', data: null, meta: { reason: 'none held' } }],
    ['verified without figures', { status: 'verified', data: null }, { status: 'unavailable', data: null }],
    ['an odd reply', { hello: 'there' }, { status: 'unavailable', data: null }],
  ])('%s answers are passed on and not cached', async (_name, reply, expected) => {
    backend.on('GET', '/admission/cutoff', { json: reply });
    expect(await service.getCutoff({ universityId: 1, courseId: 2 })).toEqual(expected);
    expect(await storage.getItem(CUTOFF_CACHE_KEY)).toBeNull();
  });

  it.each<[string, number, string]>([
    ['13 days', 13 * DAY, 'verified'],
    ['exactly 14 days', 14 * DAY, 'verified'],
    ['14 days and a minute', 14 * DAY + 60_000, 'offline'],
    ['15 days', 15 * DAY, 'offline'],
  ])('a copy %s old stands in when the request fails', async (_name, age, status) => {
    backend.on('GET', '/admission/cutoff', { json: verified }, { networkError: 'Failed to fetch' });
    await service.getCutoff({ universityId: 61, courseId: 52 });
    clock = START + age;
    const result = await service.getCutoff({ universityId: 61, courseId: 52 });
    expect(result.status).toBe(status);
    if (status === 'verified') expect(result).toEqual({ status, source: 'cache', data: { ...verified.data, cachedAt: new Date(START).toISOString() } });
    else expect(result).toEqual({ status: 'offline', data: null });
  });

  it('uses the copy on an HTTP failure too, but only for the same pair', async () => {
    backend.on('GET', '/admission/cutoff', { json: verified }, { status: 502, json: { message: 'Bad gateway' } });
    await service.getCutoff({ universityId: 61, courseId: 52 });
    expect(await service.getCutoff({ universityId: 61, courseId: 52 })).toMatchObject({ status: 'verified', source: 'cache' });
    expect(await service.getCutoff({ universityId: 61, courseId: 53 })).toEqual({ status: 'offline', data: null });
  });

  it('reads an unreadable cache as empty', async () => {
    backend.on('GET', '/admission/cutoff', { networkError: 'Failed to fetch' });
    await storage.setItem(CUTOFF_CACHE_KEY, '{"61:52": ');
    expect(await service.getCutoff({ universityId: 61, courseId: 52 })).toEqual({ status: 'offline', data: null });
    failStorage('getItem');
    expect(await service.getCutoff({ universityId: 61, courseId: 52 })).toEqual({ status: 'offline', data: null });
  });

  it('still answers the verified mark when it cannot be cached', async () => {
    backend.on('GET', '/admission/cutoff', { json: verified });
    failStorage('setItem');
    expect(await service.getCutoff({ universityId: 61, courseId: 52 })).toMatchObject({ status: 'verified', source: 'api' });
    expect(warn).toHaveBeenCalledWith('[admission] Could not cache cutoff:', 'disk says no (setItem)');
  });
});

describe('getUniversities', () => {
  const row = { id: 61, name: 'University of Lagos', shortName: 'UNILAG', state: 'Lagos', city: 'Akoka', ownership: 'federal' };

  it('answers the backend’s rows and meta, sending only the values given', async () => {
    backend.on('GET', '/admission/universities', { json: { data: [row, { id: 'x', name: 'no id' }, { id: 7 }], meta: { count: 1 } } });
    expect(await service.getUniversities({ state: 'Lagos', q: ' ' })).toEqual({ data: [row], source: 'api', meta: { count: 1 } });
    expect(backend.requests[0]?.query).toBe('state=Lagos&limit=60');
  });

  it.each<[string, object]>([
    ['an empty list', { json: { data: [], meta: {} } }],
    ['an odd reply', { json: { universities: 'none' } }],
    ['a server error', { status: 500, json: { message: 'down' } }],
    ['no network', { networkError: 'Failed to fetch' }],
  ])('falls back to the built-in rows on %s', async (_name, reply) => {
    backend.on('GET', '/admission/universities', reply);
    const list = await service.getUniversities({ state: 'Lagos', q: 'lag' });
    expect(list.source).toBe('fallback');
    expect(list.data.map((university) => university.shortName)).toEqual(['UNILAG', 'LASU']);
  });

  it.each<[string, object, number[]]>([
    ['a state and a text', { state: 'Lagos', q: 'uni' }, [-61, -62, -63, -64]],
    ['a state alone', { state: 'Kaduna' }, [-44, -45, -46]],
    ['a text over every state', { q: 'federal university of technology' }, [-40, -67, -75]],
    ['nothing, with the limit', { limit: 3 }, [-1, -2, -3]],
  ])('the fallback for %s', async (_name, query, ids) => {
    backend.on('GET', '/admission/universities', { networkError: 'Failed to fetch' });
    expect((await service.getUniversities(query)).data.map((university) => university.id)).toEqual(ids);
  });

  it('gives all 99 built-in rows without a query', async () => {
    backend.on('GET', '/admission/universities', { networkError: 'Failed to fetch' });
    expect((await service.getUniversities({ limit: 500 })).data).toEqual(FALLBACK_UNIVERSITIES);
  });
});

describe('getCourses', () => {
  const law = { id: 52, name: 'Law', slug: 'law', category: 'Law' };

  it.each<[string, unknown, string]>([
    ['the list’s source', { source: 'university' }, 'university'],
    ['"catalogue" without one', {}, 'catalogue'],
  ])('answers the university’s courses, listed for %s', async (_name, meta, listedFor) => {
    backend.on('GET', '/admission/universities/61/courses', { json: { data: [law], meta } });
    expect(await service.getCourses({ universityId: 61, q: 'la' })).toEqual({ data: [law], source: 'api', listedFor });
    expect(backend.requests[0]?.query).toBe('q=la&limit=300');
  });

  it('uses the catalogue for a built-in or absent university without asking', async () => {
    expect(await service.getCourses({ universityId: -61 })).toEqual({ data: FALLBACK_COURSES, source: 'fallback', listedFor: 'catalogue' });
    expect((await service.getCourses({ q: 'engineering', limit: 2 })).data.map((course) => course.name)).toEqual(['Mechanical Engineering', 'Electrical and Electronics Engineering']);
    expect(backend.requests).toEqual([]);
  });

  it.each<[string, object]>([
    ['an empty list', { json: { data: [] } }],
    ['an unknown university', { status: 404, json: { message: 'University not found' } }],
    ['no network', { networkError: 'Failed to fetch' }],
  ])('searches the catalogue on %s', async (_name, reply) => {
    backend.on('GET', '/admission/universities/61/courses', reply);
    expect(await service.getCourses({ universityId: 61, q: 'law' })).toEqual({
      data: [FALLBACK_COURSES[51]],
      source: 'fallback',
      listedFor: 'catalogue',
    });
  });
});

describe('the goal', () => {
  const ADA = goalKey('ada');
  beforeEach(() => signIn('ada'));

  it.each<[string, string, object]>([
    ['fields missing', JSON.stringify({ state: 'Oyo' }), { ...EMPTY_GOAL, state: 'Oyo' }],
    ['fields of the wrong kind', JSON.stringify({ state: 7, universityId: 'abc', courseId: '52', syncedToProfile: 'yes' }), { ...EMPTY_GOAL, courseId: 52 }],
    ['a value that is not a record', '[1,2]', EMPTY_GOAL],
  ])('reads a stored goal with %s over the empty goal', async (_name, text, expected) => {
    await storage.setItem(ADA, text);
    expect(await service.loadGoal()).toEqual(expected);
  });

  it('reads nothing, bad text or a failing store as the empty goal', async () => {
    expect(await service.loadGoal()).toEqual(EMPTY_GOAL);
    await storage.setItem(ADA, '{"state":');
    expect(await service.loadGoal()).toEqual(EMPTY_GOAL);
    expect(warn).toHaveBeenCalledWith('[admission] Could not read saved goal:', expect.any(String));
  });

  it('sends built-in rows by name only, and empty names as null', async () => {
    backend.on('PUT', '/admission/goal', { json: { message: 'Goal saved.' } });
    expect(await service.syncGoal({ ...EMPTY_GOAL, ...lagosLaw, universityId: -61, courseId: 0, courseName: '  ' })).toBe(true);
    expect(backend.requests[0]?.body).toEqual({
      state: 'Lagos',
      courseName: null,
      universityName: 'University of Lagos',
      targetYear: 2027,
      universityId: null,
      courseId: null,
    });
  });

  it('syncs nothing when there is no goal, and reports a refusal as false', async () => {
    expect(await service.syncGoal(null)).toBe(false);
    backend.on('PUT', '/admission/goal', { status: 401, json: { message: 'Sign in' } });
    expect(await service.syncGoal({ ...EMPTY_GOAL, state: 'Oyo' })).toBe(false);
  });

  it('saves a change over the stored goal and marks it synced once the account has it', async () => {
    backend.on('PUT', '/admission/goal', { json: {} });
    await service.saveGoal({ state: 'Lagos' });
    const goal = await service.saveGoal({ universityId: 61, universityName: 'University of Lagos' });
    expect(goal).toEqual({ ...EMPTY_GOAL, state: 'Lagos', universityId: 61, universityName: 'University of Lagos', syncedToProfile: true });
    expect(await stored(ADA)).toEqual(goal);
  });

  it('keeps an unsynced goal on the device when the account cannot be reached', async () => {
    backend.on('PUT', '/admission/goal', { networkError: 'Failed to fetch' });
    const goal = await service.saveGoal(lagosLaw);
    expect(goal).toEqual({ ...lagosLaw, syncedToProfile: false });
    expect(await stored(ADA)).toEqual(goal);
  });

  it('sends two quick changes one after the other, both ending with the later choice on the device and the account', async () => {
    let release: () => void = () => undefined;
    backend.on(
      'PUT',
      '/admission/goal',
      () =>
        new Promise((resolve) => {
          release = () => {
            resolve({ json: {} });
          };
        }),
      { json: {} },
    );
    const first = service.saveGoal({ state: 'Lagos', universityId: 61, universityName: 'University of Lagos' });
    const second = service.saveGoal({ universityId: 2, universityName: 'Ahmadu Bello University' });
    await waitUntil(() => {
      expect(backend.requests).toHaveLength(1);
    });
    // The later change waits for the slow first request instead of racing it to the account.
    await flushIo();
    expect(backend.requests).toHaveLength(1);
    release();
    const later = { ...EMPTY_GOAL, state: 'Lagos', universityId: 2, universityName: 'Ahmadu Bello University', syncedToProfile: true };
    expect(await Promise.all([first, second])).toEqual([later, later]);
    expect(await stored(ADA)).toEqual(later);
    expect(backend.to('PUT', '/admission/goal').at(-1)?.body).toMatchObject({ universityId: 2, universityName: 'Ahmadu Bello University' });
  });

  it('gives up on an account that does not answer, keeping the goal on the device, and sends the next change', async () => {
    backend.on('PUT', '/admission/goal', { hang: true }, { json: {} });
    useFakeClock();
    try {
      const saving = service.saveGoal({ state: 'Kano' });
      let settled = false;
      void saving.finally(() => { settled = true; });
      await flushIo();
      expect(backend.to('PUT', '/admission/goal')).toHaveLength(1);
      await advance(GOAL_SYNC_TIMEOUT_MS - 1);
      expect(settled).toBe(false);
      await advance(1);
      expect(await saving).toEqual({ ...EMPTY_GOAL, state: 'Kano' });
    } finally {
      vi.useRealTimers();
    }
    expect(await stored(ADA)).toEqual({ ...EMPTY_GOAL, state: 'Kano' });
    expect(await service.saveGoal({ targetYear: 2028 })).toEqual({ ...EMPTY_GOAL, state: 'Kano', targetYear: 2028, syncedToProfile: true });
  });

  it('sends an unsynced stored goal first and never replaces it with the account’s copy', async () => {
    await storage.setItem(ADA, JSON.stringify({ ...lagosLaw, syncedToProfile: false }));
    backend.on('PUT', '/admission/goal', { networkError: 'Failed to fetch' }, { json: {} });
    expect(await service.fetchGoal()).toEqual({ ...lagosLaw, syncedToProfile: false });
    expect(await service.fetchGoal()).toEqual({ ...lagosLaw, syncedToProfile: true });
    expect(await stored(ADA)).toEqual({ ...lagosLaw, syncedToProfile: true });
    expect(backend.to('GET', '/admission/goal')).toEqual([]);
  });

  it('takes the account’s goal over a synced one, and keeps the stored one without an answer', async () => {
    await storage.setItem(ADA, JSON.stringify({ ...EMPTY_GOAL, state: 'Oyo', syncedToProfile: true }));
    backend.on('GET', '/admission/goal', { json: { data: lagosLaw } }, { json: { data: null } }, { networkError: 'Failed to fetch' });
    expect(await service.fetchGoal()).toEqual({ ...lagosLaw, syncedToProfile: true });
    expect(await stored(ADA)).toEqual({ ...lagosLaw, syncedToProfile: true });
    expect(await service.fetchGoal()).toEqual({ ...lagosLaw, syncedToProfile: true });
    expect(await service.fetchGoal()).toEqual({ ...lagosLaw, syncedToProfile: true });
    expect(backend.to('PUT', '/admission/goal')).toEqual([]);
  });

  it('does not send an unreadable stored goal as an empty one', async () => {
    await storage.setItem(ADA, 'not json');
    backend.on('GET', '/admission/goal', { json: { data: lagosLaw } });
    expect(await service.fetchGoal()).toEqual({ ...lagosLaw, syncedToProfile: true });
    expect(backend.to('PUT', '/admission/goal')).toEqual([]);
  });

  it('keeps a change made on the device while the account’s copy was on its way', async () => {
    let answer: () => void = () => undefined;
    backend.on(
      'GET',
      '/admission/goal',
      () =>
        new Promise((resolve) => {
          answer = () => {
            resolve({ json: { data: lagosLaw } });
          };
        }),
    );
    backend.on('PUT', '/admission/goal', { networkError: 'Failed to fetch' });
    const fetching = service.fetchGoal();
    await waitUntil(() => {
      expect(backend.requests).toHaveLength(1);
    });
    await service.saveGoal({ state: 'Kano' });
    answer();
    expect(await fetching).toEqual({ ...EMPTY_GOAL, state: 'Kano' });
    expect(await stored(ADA)).toEqual({ ...EMPTY_GOAL, state: 'Kano' });
  });
});

describe('whose goal it is', () => {
  const oyo = { ...EMPTY_GOAL, state: 'Oyo', courseName: 'Nursing Science' };
  const signOut = () => authService.logout();
  /** Each PUT as the token it carried and the state it sent. */
  const puts = () => backend.to('PUT', '/admission/goal').map((request) => [request.headers.Authorization, (request.body as { state: string | null }).state]);

  it('keeps A’s offline change for A: B sees none, and A’s next sign-in sends it with A’s token', async () => {
    backend.on('PUT', '/admission/goal', { networkError: 'Failed to fetch' }, { json: {} });
    backend.on('GET', '/admission/goal', { json: { data: null } });
    await signIn('ada');
    expect(await service.saveGoal(lagosLaw)).toEqual({ ...lagosLaw, syncedToProfile: false });
    await signOut();

    await signIn('bola');
    expect(await service.fetchGoal()).toEqual(EMPTY_GOAL);
    expect(await service.loadGoal()).toEqual(EMPTY_GOAL);
    expect(backend.to('GET', '/admission/goal').map((request) => request.headers.Authorization)).toEqual(['Bearer bola-token']);
    await signOut();

    await signIn('ada');
    expect(await service.fetchGoal()).toEqual({ ...lagosLaw, syncedToProfile: true });
    expect(puts()).toEqual([
      ['Bearer ada-token', 'Lagos'],
      ['Bearer ada-token', 'Lagos'],
    ]);
  });

  it('a switch of account while A’s goal is on its way: A’s later change still goes with A’s token, and B’s goal is not marked synced', async () => {
    backend.on('PUT', '/admission/goal', { networkError: 'Failed to fetch' });
    await signIn('bola');
    await service.saveGoal({ state: 'Kano' });
    await signOut();

    let release: () => void = () => undefined;
    const held = () =>
      new Promise<{ json: object }>((resolve) => {
        release = () => {
          resolve({ json: {} });
        };
      });
    backend.on('PUT', '/admission/goal', held, { json: {} }, { networkError: 'Failed to fetch' });
    await signIn('ada');
    const first = service.saveGoal({ state: 'Lagos' });
    await waitUntil(() => {
      expect(puts()).toHaveLength(2);
    });
    const second = service.saveGoal({ universityId: 61, universityName: 'University of Lagos' });
    await waitUntil(async () => {
      expect(await stored(goalKey('ada'))).toMatchObject({ universityId: 61 });
    });
    await signOut();
    await signIn('bola');
    const bolas = service.saveGoal({ targetYear: 2028 });
    release();

    const ada = { ...EMPTY_GOAL, state: 'Lagos', universityId: 61, universityName: 'University of Lagos', syncedToProfile: true };
    const bola = { ...EMPTY_GOAL, state: 'Kano', targetYear: 2028 };
    expect(await Promise.all([first, second, bolas])).toEqual([ada, ada, bola]);
    expect(puts()).toEqual([
      ['Bearer bola-token', 'Kano'],
      ['Bearer ada-token', 'Lagos'],
      ['Bearer ada-token', 'Lagos'],
      ['Bearer bola-token', 'Kano'],
    ]);
    expect(await stored(goalKey('ada'))).toEqual(ada);
    expect(await stored(goalKey('bola'))).toEqual(bola);
  });

  it.each([
    ['before anyone signed in', () => Promise.resolve()],
    ['as a guest', () => authService.startGuestMode()],
  ])('a target chosen %s is never sent, and is the first account’s at its sign-in, over the account’s older one', async (_name, begin) => {
    backend.on('PUT', '/admission/goal', { json: {} });
    backend.on('GET', '/admission/goal', { json: { data: oyo } });
    await begin();
    expect(await service.saveGoal(lagosLaw)).toEqual({ ...lagosLaw, syncedToProfile: false });
    expect(await service.syncGoal({ ...EMPTY_GOAL, ...lagosLaw })).toBe(false);
    expect(await service.fetchGoal()).toEqual({ ...lagosLaw, syncedToProfile: false });
    expect(backend.requests).toEqual([]);

    await signIn('ada');
    // What the app does at sign-in.
    expect(await service.fetchGoal()).toEqual({ ...lagosLaw, syncedToProfile: true });
    expect(puts()).toEqual([['Bearer ada-token', 'Lagos']]);
    expect(backend.to('GET', '/admission/goal')).toEqual([]);
    await signOut();
    expect(await service.loadGoal()).toEqual(EMPTY_GOAL);

    await signIn('bola');
    expect(await service.fetchGoal()).toEqual({ ...oyo, syncedToProfile: true });
    expect(puts()).toHaveLength(1);
  });

  it.each<[string, boolean, string | null, object, string[][]]>([
    ['a goal that never reached an account is taken and sent by the account signed in', false, 'ada', { ...lagosLaw, syncedToProfile: true }, [['Bearer ada-token', 'Lagos']]],
    ['a synced goal is not taken: the account’s own copy comes', true, 'ada', { ...oyo, syncedToProfile: true }, []],
    ['a goal that never reached an account is the goal of no account', false, null, { ...lagosLaw, syncedToProfile: false }, []],
    ['a synced goal is some account’s, not shown with nobody signed in', true, null, EMPTY_GOAL, []],
  ])('one goal kept for the whole device: %s', async (_name, synced, reader, expected, sent) => {
    await storage.setItem(GOAL_KEY, JSON.stringify({ ...lagosLaw, syncedToProfile: synced }));
    backend.on('PUT', '/admission/goal', { json: {} });
    backend.on('GET', '/admission/goal', { json: { data: oyo } });
    if (reader !== null) await signIn(reader);
    expect(await service.fetchGoal()).toEqual(expected);
    expect(puts()).toEqual(sent);
    if (reader !== null) {
      expect(await storage.getItem(GOAL_KEY)).toBeNull();
      await signOut();
      await signIn('bola');
      expect(await service.loadGoal()).toEqual(EMPTY_GOAL);
    }
  });
});
