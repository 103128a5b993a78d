import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { MASCOT_COPY } from '../shell/mascot/mascotCopy';
import type { Navigation, ScreenProps } from '../shell/navigation/StackNavigator';
import { ToastHost } from '../shell/toast';
import { type AdmissionGoalRecord, type CourseList, type CutoffResult, EMPTY_GOAL, type UniversityList, type UniversityQuery } from './admissionService';
import { FALLBACK_COURSES, FALLBACK_UNIVERSITIES, type UniversityRow } from './admissionTables';
import { type AdmissionGoalServices, AdmissionGoalScreen } from './AdmissionGoalScreen';
import { waitUntil } from '../shell/testing/wait';

/** A promise the test settles by hand. */
function deferred<T>() {
  let resolve: (value: T) => void = () => undefined;
  const promise = new Promise<T>((settle) => {
    resolve = settle;
  });
  return { promise, resolve };
}

const UNILAG: UniversityRow = { id: 12, name: 'University of Lagos', shortName: 'UNILAG', state: 'Lagos', city: 'Akoka', ownership: 'federal' };
const ABU: UniversityRow = { id: 30, name: 'Ahmadu Bello University', shortName: 'ABU', state: 'Kaduna', city: 'Zaria', ownership: 'federal' };
const BAZE: UniversityRow = { id: 40, name: 'Baze University', shortName: 'BAZE', state: 'Federal Capital Territory', city: 'Abuja', ownership: 'private' };
const LAW_AT_UNILAG: AdmissionGoalRecord = { ...EMPTY_GOAL, state: 'Lagos', universityId: 12, universityName: 'University of Lagos', courseId: 52, courseName: 'Law', targetYear: 2027, syncedToProfile: true };
const VERIFIED: CutoffResult = {
  status: 'verified',
  source: 'api',
  data: { jambCutoff: 250, postUtmeCutoff: null, aggregateCutoff: null, year: 2025, courseName: 'Law', source: { name: 'UNILAG brochure', url: null } },
};

function fakeServices(stored: AdmissionGoalRecord, overrides: Partial<AdmissionGoalServices> = {}) {
  const calls: string[] = [];
  let current = stored;
  const services = {
    fetchGoal: vi.fn(() => {
      calls.push('goal');
      return Promise.resolve(current);
    }),
    loadDashboard: vi.fn(() => {
      calls.push('dashboard');
      return Promise.resolve({ data: { avgScore: 55 } });
    }),
    getCutoff: vi.fn(() => {
      calls.push('cutoff');
      return Promise.resolve(VERIFIED);
    }),
    getUniversities: vi.fn((query?: UniversityQuery) =>
      Promise.resolve<UniversityList>({ data: query?.state ? [UNILAG].filter((row) => row.state === query.state) : [UNILAG, ABU, BAZE], source: 'api' }),
    ),
    getCourses: vi.fn(() => Promise.resolve<CourseList>({ data: [{ id: 52, name: 'Law', slug: 'law', category: 'Law' }], source: 'api', listedFor: 'university' })),
    saveGoal: vi.fn((changes: Partial<AdmissionGoalRecord>) => {
      current = { ...current, ...changes, syncedToProfile: true };
      return Promise.resolve(current);
    }),
    ...overrides,
  } satisfies AdmissionGoalServices;
  return { services, calls };
}

const moves = { goBack: vi.fn(), navigate: vi.fn() };
const navigation = moves as unknown as Navigation;

/** A reconnect source the test fires by hand. */
function manualReconnect() {
  const listeners = new Set<() => void>();
  return {
    subscribe(listener: () => void) {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },
    fire: () =>
      act(async () => {
        for (const listener of listeners) listener();
        await Promise.resolve();
      }),
  };
}

function open(services: AdmissionGoalServices, reconnect = manualReconnect()) {
  const props = { navigation, route: { key: 'AdmissionGoal-1', name: 'AdmissionGoal', params: undefined }, services, now: () => new Date(2026, 2, 1), reconnect } as ScreenProps<'AdmissionGoal'> & {
    services: AdmissionGoalServices;
  };
  render(
    <>
      <AdmissionGoalScreen {...props} />
      <ToastHost />
    </>,
  );
}

const rows = () => screen.queryAllByRole('radio').map((row) => row.getAttribute('aria-label'));
const press = (name: string | RegExp) => {
  fireEvent.click(screen.getByRole('button', { name }));
};

beforeEach(() => {
  vi.clearAllMocks();
});
afterEach(() => {
  vi.useRealTimers();
});

describe('AdmissionGoalScreen', () => {
  it('loads the goal, then the dashboard, then the cut-off, and shows the summary with the gap', async () => {
    const { services, calls } = fakeServices(LAW_AT_UNILAG);
    open(services);
    expect(screen.getByRole('progressbar', { name: 'Loading your target' })).toBeTruthy();
    expect(await screen.findByText('250')).toBeTruthy();
    expect(calls).toEqual(['goal', 'dashboard', 'cutoff']);
    expect(services.getCutoff).toHaveBeenCalledWith({ universityId: 12, courseId: 52 });
    expect(screen.getByRole('heading', { name: 'My target' })).toBeTruthy();
    // 55 % is 220 of 400: 30 marks short of 250.
    expect(screen.getByText('30 marks between you and 250')).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Your state: Lagos' })).toBeTruthy();
    expect(screen.getByRole('button', { name: 'University: University of Lagos' })).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Course: Law' })).toBeTruthy();
    expect(screen.queryByText(/haven't catalogued this school/)).toBeNull();
    const years = within(screen.getByRole('group', { name: 'Sitting for' }));
    expect(years.getAllByRole('button').map((chip) => [chip.textContent, chip.getAttribute('aria-pressed')])).toEqual([
      ['2026', 'false'],
      ['2027', 'true'],
      ['2028', 'false'],
    ]);
    press('Practise towards it');
    expect(moves.navigate).toHaveBeenCalledWith('ExamCategory');
    press('Go back');
    expect(moves.goBack).toHaveBeenCalled();
  });

  it('shows no gap when the dashboard cannot be read, and retries an offline lookup', async () => {
    const { services } = fakeServices(LAW_AT_UNILAG, {
      loadDashboard: () => Promise.reject(new TypeError('Failed to fetch')),
      getCutoff: vi.fn().mockResolvedValueOnce({ status: 'offline', data: null }).mockResolvedValue(VERIFIED),
    });
    open(services);
    expect(await screen.findByText(MASCOT_COPY.target.body.offline)).toBeTruthy();
    press('Try again');
    expect(await screen.findByText('250')).toBeTruthy();
    expect(screen.queryByRole('region', { name: 'How close you are' })).toBeNull();
  });

  it('invites a student without a target and opens the state step', async () => {
    const { services } = fakeServices({ ...EMPTY_GOAL, targetYear: 2027 });
    open(services);
    expect(await screen.findByText('Where are you aiming?')).toBeTruthy();
    expect(services.getCutoff).not.toHaveBeenCalled();
    press('Set my target');
    expect(screen.getByRole('heading', { name: 'Change your target' })).toBeTruthy();
    expect(screen.getByRole('searchbox', { name: 'Search states' })).toBeTruthy();
    expect(screen.getByRole('radio', { name: 'FCT (Abuja)' })).toBeTruthy();
  });

  it('clears the university and course on a new state; going back then shows the empty summary', async () => {
    const { services } = fakeServices(LAW_AT_UNILAG);
    open(services);
    fireEvent.click(await screen.findByRole('button', { name: 'Your state: Lagos' }));
    fireEvent.click(screen.getByRole('radio', { name: 'Kaduna' }));
    expect(services.saveGoal).toHaveBeenCalledWith({ state: 'Kaduna', universityId: null, universityName: null, courseId: null, courseName: null });
    expect(services.getUniversities).toHaveBeenLastCalledWith({ state: 'Kaduna', q: null });
    expect(await screen.findByRole('searchbox', { name: 'Search' })).toBeTruthy();
    press('Go back');
    expect(await screen.findByText('Where are you aiming?')).toBeTruthy();
    expect(services.getCutoff).toHaveBeenCalledTimes(1);
  });

  it('lists every state’s universities with the state after the city, and goes back to the state', async () => {
    const { services } = fakeServices(LAW_AT_UNILAG);
    open(services);
    fireEvent.click(await screen.findByRole('button', { name: 'University: University of Lagos' }));
    await waitUntil(() => {
      expect(rows()).toEqual(['University of Lagos']);
    });
    expect(screen.getByRole('radio', { name: 'University of Lagos' }).getAttribute('aria-checked')).toBe('true');
    expect(within(screen.getByRole('radio', { name: 'University of Lagos' })).getByText('Akoka')).toBeTruthy();
    press('Search every university');
    await waitUntil(() => {
      expect(rows()).toEqual(['University of Lagos', 'Ahmadu Bello University', 'Baze University']);
    });
    expect(services.getUniversities).toHaveBeenLastCalledWith({ state: null, q: null });
    expect(screen.getByRole('searchbox', { name: 'Search all universities' })).toBeTruthy();
    expect(within(screen.getByRole('radio', { name: 'Ahmadu Bello University' })).getByText('Zaria · Kaduna')).toBeTruthy();
    expect(within(screen.getByRole('radio', { name: 'Baze University' })).getByText('Abuja · FCT (Abuja)')).toBeTruthy();
    press('Back to Lagos');
    await waitUntil(() => {
      expect(rows()).toEqual(['University of Lagos']);
    });
    expect(screen.getByRole('button', { name: 'Search every university' })).toBeTruthy();
  });

  it('waits for a pause in typing, and shows only the newest search’s answer when answers come in reverse order', async () => {
    const answers: { q: string | null | undefined; reply: ReturnType<typeof deferred<UniversityList>> }[] = [];
    const { services } = fakeServices(LAW_AT_UNILAG, {
      getUniversities: vi.fn((query?: UniversityQuery) => {
        const reply = deferred<UniversityList>();
        answers.push({ q: query?.q, reply });
        return reply.promise;
      }),
    });
    open(services);
    fireEvent.click(await screen.findByRole('button', { name: 'University: University of Lagos' }));
    act(() => {
      answers[0]?.reply.resolve({ data: [UNILAG], source: 'api' });
    });
    await waitUntil(() => {
      expect(rows()).toEqual(['University of Lagos']);
    });
    vi.useFakeTimers();
    const box = screen.getByRole('searchbox', { name: 'Search' });
    for (const text of ['a', 'ab', 'abu']) fireEvent.change(box, { target: { value: text } });
    await act(() => vi.advanceTimersByTimeAsync(299));
    expect(answers).toHaveLength(1);
    await act(() => vi.advanceTimersByTimeAsync(1));
    fireEvent.change(box, { target: { value: 'baze' } });
    await act(() => vi.advanceTimersByTimeAsync(300));
    expect(answers.map((answer) => answer.q)).toEqual([null, 'abu', 'baze']);
    await act(async () => {
      answers[2]?.reply.resolve({ data: [BAZE], source: 'api' });
      await Promise.resolve();
    });
    await act(async () => {
      answers[1]?.reply.resolve({ data: [ABU], source: 'fallback' });
      await Promise.resolve();
    });
    expect(rows()).toEqual(['Baze University']);
    expect(screen.queryByText('Showing our offline list — it may not have every school.')).toBeNull();
  });

  it('keeps a built-in university by name: no id saved, built-in courses, the notice, and no cut-off request', async () => {
    const builtIn = FALLBACK_UNIVERSITIES.find((row) => row.state === 'Lagos' && row.ownership === 'state');
    if (!builtIn) throw new Error('tables changed');
    const { services } = fakeServices(LAW_AT_UNILAG, {
      getUniversities: vi.fn(() => Promise.resolve<UniversityList>({ data: FALLBACK_UNIVERSITIES.filter((row) => row.state === 'Lagos'), source: 'fallback' })),
      getCourses: vi.fn(() => Promise.resolve<CourseList>({ data: [...FALLBACK_COURSES], source: 'fallback', listedFor: 'catalogue' })),
    });
    open(services);
    fireEvent.click(await screen.findByRole('button', { name: 'University: University of Lagos' }));
    expect(await screen.findByText('Showing our offline list — it may not have every school.')).toBeTruthy();
    fireEvent.click(screen.getByRole('radio', { name: builtIn.name }));
    expect(services.saveGoal).toHaveBeenLastCalledWith({ universityId: null, universityName: builtIn.name, courseId: null, courseName: null });
    expect(services.getCourses).toHaveBeenLastCalledWith({ universityId: null });
    expect(await screen.findByRole('radio', { name: 'Medicine and Surgery' })).toBeTruthy();
    expect(screen.getByRole('searchbox', { name: 'Search courses' })).toBeTruthy();
    fireEvent.click(screen.getByRole('radio', { name: 'Law' }));
    expect(services.saveGoal).toHaveBeenLastCalledWith({ courseId: null, courseName: 'Law' });
    expect(await screen.findByText("We haven't catalogued this school yet, so there's no mark to show. We've noted that you asked for it.")).toBeTruthy();
    expect(screen.getByText(MASCOT_COPY.target.body.unavailable)).toBeTruthy();
    // The one lookup is the first load's, for the catalogued school.
    expect(services.getCutoff).toHaveBeenCalledTimes(1);
  });

  describe('a school picked from the built-in list while the backend was down', () => {
    const LASU: UniversityRow = { id: 61, name: 'Lagos State University', shortName: 'LASU', state: 'Lagos', city: 'Ojo', ownership: 'state' };
    const KEPT: AdmissionGoalRecord = { ...EMPTY_GOAL, state: 'Lagos', universityId: null, universityName: 'Lagos State University', courseId: null, courseName: 'Law', syncedToProfile: false };
    const NOTICE = "We haven't catalogued this school yet, so there's no mark to show. We've noted that you asked for it.";

    /** Services whose backend is down until `up` is called. */
    function flakyBackend() {
      let down = true;
      const { services } = fakeServices(KEPT, {
        getUniversities: vi.fn(() => Promise.resolve<UniversityList>(down ? { data: FALLBACK_UNIVERSITIES.filter((row) => row.state === 'Lagos'), source: 'fallback' } : { data: [LASU], source: 'api' })),
        getCourses: vi.fn(() =>
          Promise.resolve<CourseList>(down ? { data: [...FALLBACK_COURSES], source: 'fallback', listedFor: 'catalogue' } : { data: [{ id: 52, name: 'Law', slug: 'law', category: 'Law' }], source: 'api', listedFor: 'university' }),
        ),
      });
      return {
        services,
        up: () => {
          down = false;
        },
      };
    }

    it('asks again when the connection comes back, and then shows the mark in place of the notice', async () => {
      const backend = flakyBackend();
      const reconnect = manualReconnect();
      open(backend.services, reconnect);
      expect(await screen.findByText(NOTICE)).toBeTruthy();
      expect(backend.services.saveGoal).not.toHaveBeenCalled();

      // Still down: asking again changes nothing.
      await reconnect.fire();
      expect(screen.getByText(NOTICE)).toBeTruthy();

      backend.up();
      await reconnect.fire();
      await waitUntil(() => {
        expect(screen.queryByText(NOTICE)).toBeNull();
      });
      expect(backend.services.getUniversities).toHaveBeenLastCalledWith({ q: 'Lagos State University' });
      expect(backend.services.saveGoal).toHaveBeenCalledTimes(1);
      expect(backend.services.saveGoal).toHaveBeenCalledWith({ universityId: 61, courseId: 52 });
      expect(backend.services.getCutoff).toHaveBeenLastCalledWith({ universityId: 61, courseId: 52 });
      expect(screen.getByRole('button', { name: 'University: Lagos State University' })).toBeTruthy();
    });

    it('asks at once when the screen opens with the backend back', async () => {
      const backend = flakyBackend();
      backend.up();
      open(backend.services);
      await screen.findByRole('button', { name: 'University: Lagos State University' });
      await waitUntil(() => {
        expect(backend.services.getCutoff).toHaveBeenLastCalledWith({ universityId: 61, courseId: 52 });
      });
      expect(screen.queryByText(NOTICE)).toBeNull();
    });

    it('leaves an open picker alone when the connection comes back', async () => {
      const backend = flakyBackend();
      const reconnect = manualReconnect();
      open(backend.services, reconnect);
      fireEvent.click(await screen.findByRole('button', { name: 'University: Lagos State University' }));
      await screen.findByText('Showing our offline list — it may not have every school.');
      backend.up();
      const asked = vi.mocked(backend.services.getUniversities).mock.calls.length;
      await reconnect.fire();
      expect(backend.services.getUniversities).toHaveBeenCalledTimes(asked);
      expect(backend.services.saveGoal).not.toHaveBeenCalled();
      expect(screen.getByRole('heading', { name: 'Change your target' })).toBeTruthy();
    });
  });

  it('gives a course picked from the built-in list at a catalogued school its id once the backend answers, and then the mark', async () => {
    let down = true;
    const { services } = fakeServices(
      { ...LAW_AT_UNILAG, courseId: null, syncedToProfile: false },
      {
        getCourses: vi.fn(() =>
          Promise.resolve<CourseList>(down ? { data: [...FALLBACK_COURSES], source: 'fallback', listedFor: 'catalogue' } : { data: [{ id: 52, name: 'Law', slug: 'law', category: 'Law' }], source: 'api', listedFor: 'university' }),
        ),
      },
    );
    const reconnect = manualReconnect();
    open(services, reconnect);
    expect(await screen.findByText(MASCOT_COPY.target.body.unavailable)).toBeTruthy();
    expect(services.getCourses).toHaveBeenLastCalledWith({ universityId: 12 });
    expect(services.getCutoff).not.toHaveBeenCalled();

    down = false;
    await reconnect.fire();
    await waitUntil(() => {
      expect(services.getCutoff).toHaveBeenLastCalledWith({ universityId: 12, courseId: 52 });
    });
    expect(services.saveGoal).toHaveBeenCalledWith({ courseId: 52 });
    expect(services.getUniversities).not.toHaveBeenCalled();
    await waitUntil(() => {
      expect(screen.queryByText(MASCOT_COPY.target.body.unavailable)).toBeNull();
    });
  });

  it('looks the cut-off up again when the connection comes back after it failed offline, and not after it was found', async () => {
    const { services } = fakeServices(LAW_AT_UNILAG, {
      getCutoff: vi.fn<AdmissionGoalServices['getCutoff']>().mockResolvedValueOnce({ status: 'offline', data: null }).mockResolvedValue(VERIFIED),
    });
    const reconnect = manualReconnect();
    open(services, reconnect);
    await waitUntil(() => {
      expect(services.getCutoff).toHaveBeenCalledTimes(1);
    });
    await reconnect.fire();
    await reconnect.fire();
    expect(services.getCutoff).toHaveBeenCalledTimes(2);
    expect(services.getCutoff).toHaveBeenLastCalledWith({ universityId: 12, courseId: 52 });
  });

  it('says the goal stayed on the phone when the account could not be reached, and ends on the later of two quick choices', async () => {
    const saves: { changes: Partial<AdmissionGoalRecord>; reply: ReturnType<typeof deferred<AdmissionGoalRecord>> }[] = [];
    const { services } = fakeServices(LAW_AT_UNILAG, {
      saveGoal: vi.fn((changes: Partial<AdmissionGoalRecord>) => {
        const reply = deferred<AdmissionGoalRecord>();
        saves.push({ changes, reply });
        return reply.promise;
      }),
    });
    open(services);
    const years = within(await screen.findByRole('group', { name: 'Sitting for' }));
    fireEvent.click(years.getByRole('button', { name: '2028' }));
    fireEvent.click(years.getByRole('button', { name: '2026' }));
    expect(screen.getByText('Saving…')).toBeTruthy();
    expect(years.getByRole('button', { name: '2026' }).getAttribute('aria-pressed')).toBe('true');
    await act(async () => {
      saves[1]?.reply.resolve({ ...LAW_AT_UNILAG, targetYear: 2026, syncedToProfile: false });
      await Promise.resolve();
    });
    expect(await screen.findByText('Saved on this phone')).toBeTruthy();
    expect(screen.getByText("We'll sync it when you're back online.")).toBeTruthy();
    // The slower, older save's answer does not bring 2028 back.
    await act(async () => {
      saves[0]?.reply.resolve({ ...LAW_AT_UNILAG, targetYear: 2028, syncedToProfile: true });
      await Promise.resolve();
    });
    expect(years.getByRole('button', { name: '2026' }).getAttribute('aria-pressed')).toBe('true');
    expect(years.getByRole('button', { name: '2028' }).getAttribute('aria-pressed')).toBe('false');
    expect(screen.queryByText('Saving…')).toBeNull();
  });
});
