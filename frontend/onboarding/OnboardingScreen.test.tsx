import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { CourseList, CutoffResult, UniversityList } from '../admission/admissionService';
import type { CourseRow, UniversityRow } from '../admission/admissionTables';
import type { Navigation } from '../shell/navigation/StackNavigator';
import type { UserSession } from '../shell/session/authService';
import { FINISH_WAIT_MS, type OnboardingServices, OnboardingScreen, STEP_FADE_MS, UNIVERSITY_SEARCH_DELAY_MS } from './OnboardingScreen';

const auth = vi.hoisted((): { user: UserSession | null } => ({ user: null }));
vi.mock('../shell/session/AuthContext', () => ({ useAuth: () => auth }));

const onboarding = vi.hoisted(() => ({ completeOnboarding: vi.fn() }));
vi.mock('../shell/storage/OnboardingContext', () => ({ useOnboarding: () => onboarding }));

const reduced = vi.hoisted(() => ({ on: false }));
vi.mock('../shell/reducedMotion', () => ({ useReducedMotion: () => reduced.on }));

// The voice picker's list of server voices is not what these tests are about.
vi.mock('../shell/session/apiClient', async (original) => ({
  ...(await original<typeof import('../shell/session/apiClient')>()),
  apiClient: { get: () => Promise.reject(new Error('offline')) },
}));

const uni = (id: number, name: string, shortName: string, state = 'Lagos'): UniversityRow => ({ id, name, shortName, state, city: 'Somewhere', ownership: 'federal' });
const UNILAG = uni(12, 'University of Lagos', 'UNILAG');
const LASU = uni(13, 'Lagos State University', 'LASU');
const UI = uni(30, 'University of Ibadan', 'UI', 'Oyo');
const BUILT_IN = uni(-61, 'University of Lagos (built in)', 'UNILAG');
const LAW: CourseRow = { id: 7, name: 'Law', slug: 'law', category: 'Law' };
const MEDICINE: CourseRow = { id: 8, name: 'Medicine and Surgery', slug: 'medicine-and-surgery', category: 'Medicine & Health' };
const VERIFIED: CutoffResult = {
  status: 'verified',
  data: { jambCutoff: 280, postUtmeCutoff: null, aggregateCutoff: null, year: 2025, courseName: 'Law', source: { name: 'The admissions office', url: null } },
  source: 'api',
};

const universityList = (...rows: UniversityRow[]): UniversityList => ({ data: rows, source: 'api' });
const courseList = (...rows: CourseRow[]): CourseList => ({ data: rows, source: 'api', listedFor: 'university' });

function deferred<T>() {
  let resolve: (value: T) => void = () => undefined;
  const promise = new Promise<T>((done) => {
    resolve = done;
  });
  return { promise, resolve };
}

function fakeServices(): { [Name in keyof OnboardingServices]: ReturnType<typeof vi.fn<OnboardingServices[Name]>> } {
  return {
    getUniversities: vi.fn<OnboardingServices['getUniversities']>(({ state } = {}) => Promise.resolve(state === 'Oyo' ? universityList(UI) : universityList(UNILAG, LASU, BUILT_IN))),
    getCourses: vi.fn<OnboardingServices['getCourses']>(() => Promise.resolve(courseList(LAW, MEDICINE))),
    getCutoff: vi.fn<OnboardingServices['getCutoff']>(() => Promise.resolve(VERIFIED)),
    saveGoal: vi.fn<OnboardingServices['saveGoal']>((goal) => Promise.resolve({ state: null, universityId: null, universityName: null, courseId: null, courseName: null, targetYear: null, ...goal, syncedToProfile: true })),
    getSession: vi.fn<OnboardingServices['getSession']>(() => Promise.resolve(null)),
  };
}

let services: ReturnType<typeof fakeServices>;
let navigation: { replace: ReturnType<typeof vi.fn> };

function setup() {
  render(<OnboardingScreen navigation={navigation as unknown as Navigation} route={{ key: 'onboarding', name: 'Onboarding', params: undefined }} services={services} />);
}

const press = (name: string) => {
  fireEvent.click(screen.getByRole('button', { name }));
};
const pick = async (name: string) => {
  fireEvent.click(await screen.findByRole('radio', { name }));
};
const segments = () => document.querySelectorAll('[role="progressbar"][aria-label="Progress"] > span').length;
const flush = () => act(async () => {
  for (let round = 0; round < 5; round += 1) await Promise.resolve();
});

// The walks to a later step tap by label and text: a query by role works out the accessibility of
// every element on the step for each tap, and each step's roles are checked where it is tested.
const tapLabelled = (label: string) => {
  fireEvent.click(screen.getByLabelText(label));
};
const tapText = (text: string) => {
  fireEvent.click(screen.getByText(text));
};

function toFork() {
  tapLabelled('Nice to meet you');
  tapLabelled('Talk to me like this');
  tapText('Raising my scores');
  tapLabelled('Continue');
  tapText('Physics');
  tapLabelled('Continue');
}

async function toUniversity(state = 'Lagos') {
  toFork();
  tapLabelled("Yes, let's set my target");
  fireEvent.click(await screen.findByLabelText(state));
  tapLabelled('Continue');
}

beforeEach(() => {
  auth.user = null;
  reduced.on = false;
  services = fakeServices();
  navigation = { replace: vi.fn() };
  onboarding.completeOnboarding.mockReset().mockResolvedValue({ completed: true });
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('OnboardingScreen steps', () => {
  it('hides the back chevron on the first step, and steps back from the second', () => {
    setup();
    expect(screen.queryByRole('button', { name: 'Go back' })).toBeNull();
    expect(screen.getByRole('heading', { name: "Hi, I'm Vale" })).toBeTruthy();
    press('Nice to meet you');
    expect(screen.getByRole('heading', { name: 'How should I talk to you?' })).toBeTruthy();
    press('Go back');
    expect(screen.getByRole('heading', { name: "Hi, I'm Vale" })).toBeTruthy();
    expect(navigation.replace).not.toHaveBeenCalled();
  });

  it('asks for a motivation before going on and counts the weak subjects picked', async () => {
    setup();
    press('Nice to meet you');
    press('Talk to me like this');
    expect(screen.getByRole('button', { name: 'Continue' })).toHaveProperty('disabled', true);
    await pick('Catching up');
    press('Continue');
    fireEvent.click(screen.getByRole('button', { name: 'Physics' }));
    fireEvent.click(screen.getByRole('button', { name: 'CRK' }));
    expect(screen.getByText('2 selected')).toBeTruthy();
  });

  it('grows to ten segments after yes and back to six when "state" goes back to the fork', () => {
    setup();
    toFork();
    expect(segments()).toBe(6);
    press("Yes, let's set my target");
    expect(segments()).toBe(10);
    press('Go back');
    expect(segments()).toBe(6);
    expect(screen.getByRole('button', { name: "Yes, let's set my target" })).toBeTruthy();
  });

  it('fades each step in over 260 ms, and not at all with reduced motion', () => {
    const animate = vi.fn(() => ({ cancel: vi.fn() }));
    Object.defineProperty(HTMLElement.prototype, 'animate', { configurable: true, value: animate });
    // Only the step's own box: the figures on the steps have motions of their own.
    const fades = () => animate.mock.calls.filter((_call, at) => (animate.mock.contexts[at] as HTMLElement).dataset.step !== undefined).map((call: unknown[]) => call.slice(0, 2));
    try {
      setup();
      press('Nice to meet you');
      expect(fades().at(-1)).toEqual([[{ opacity: 0 }, { opacity: 1 }], expect.objectContaining({ duration: STEP_FADE_MS })]);
      const shown = fades().length;
      reduced.on = true;
      press('Talk to me like this');
      expect(fades()).toHaveLength(shown);
    } finally {
      Reflect.deleteProperty(HTMLElement.prototype, 'animate');
    }
  });
});

describe('OnboardingScreen finishing', () => {
  it('on Skip at the first step stores no choices, not even a voice, no goal, and ends signed out on Welcome', async () => {
    setup();
    press('Skip');
    await flush();
    expect(onboarding.completeOnboarding).toHaveBeenCalledWith({ motivation: null, weakSubjects: [], valeCharacter: null });
    expect(services.saveGoal).not.toHaveBeenCalled();
    expect(navigation.replace).toHaveBeenCalledWith('Welcome');
  });

  it.each([
    ['Skip on "state" saves no goal', () => { toFork(); press("Yes, let's set my target"); }, null],
    [
      'a state only saves it with the rest null',
      async () => { toFork(); press("Yes, let's set my target"); await pick('Kano'); },
      { state: 'Kano', universityId: null, universityName: null, courseId: null, courseName: null },
    ],
    [
      'a built-in university is saved without its id',
      async () => { await toUniversity(); await pick(BUILT_IN.name); },
      { state: 'Lagos', universityId: null, universityName: BUILT_IN.name, courseId: null, courseName: null },
    ],
  ])('after yes, %s', async (_name, walk, goal) => {
    setup();
    await walk();
    press('Skip');
    await flush();
    if (goal === null) expect(services.saveGoal).not.toHaveBeenCalled();
    else expect(services.saveGoal).toHaveBeenCalledWith({ ...goal, targetYear: expect.any(Number) as number });
    expect(navigation.replace).toHaveBeenCalledWith('Welcome');
  });

  it('with everything chosen shows the summary, saves profile and goal, and ends signed in on the main tabs', async () => {
    auth.user = { name: 'Ada Obi' };
    services.getSession.mockResolvedValue({ name: 'Ada Obi', token: 'tok' });
    setup();
    await toUniversity();
    await pick('University of Lagos');
    press('Continue');
    await pick('Law');
    press('Show me the mark');
    await screen.findByText('UTME mark');
    expect(services.getCutoff).toHaveBeenCalledWith({ universityId: 12, courseId: 7 });
    const years = within(screen.getByRole('radiogroup', { name: 'Which year are you sitting for?' })).getAllByRole('radio');
    fireEvent.click(years[1] as HTMLElement);
    press('Got it');

    expect(screen.getByRole('heading', { name: "You're set, Ada" })).toBeTruthy();
    expect(within(screen.getByRole('region', { name: 'Focusing on' })).getByText('Physics')).toBeTruthy();
    expect(within(screen.getByRole('region', { name: 'Aiming for' })).getByText('Law at UNILAG')).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Skip' })).toBeNull();
    press('Start studying');
    await flush();
    expect(onboarding.completeOnboarding).toHaveBeenCalledWith({ motivation: 'scores', weakSubjects: ['Physics'], valeCharacter: 'friendly' });
    expect(services.saveGoal).toHaveBeenCalledWith({
      state: 'Lagos',
      universityId: 12,
      universityName: 'University of Lagos',
      courseId: 7,
      courseName: 'Law',
      targetYear: Number(years[1]?.textContent),
    });
    expect(navigation.replace).toHaveBeenCalledWith('MainTabs');
  });

  it('ignores a second finish while one runs, showing the spinner meanwhile', () => {
    onboarding.completeOnboarding.mockReturnValue(new Promise(() => undefined));
    setup();
    press('Skip');
    press('Skip');
    expect(screen.getByRole('progressbar', { name: 'Finishing' })).toBeTruthy();
    expect(onboarding.completeOnboarding).toHaveBeenCalledTimes(1);
  });

  it('leaves the student on the screen to try again when finishing fails', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    services.getSession.mockRejectedValueOnce(new Error('disk says no'));
    setup();
    press('Skip');
    await flush();
    expect(navigation.replace).not.toHaveBeenCalled();
    expect(screen.getByRole('button', { name: 'Nice to meet you' })).toHaveProperty('disabled', false);
    press('Skip');
    await flush();
    expect(onboarding.completeOnboarding).toHaveBeenCalledTimes(2);
    expect(navigation.replace).toHaveBeenCalledWith('Welcome');
  });

  it('does not wait for ever on an account that never answers', async () => {
    onboarding.completeOnboarding.mockReturnValue(new Promise(() => undefined));
    services.saveGoal.mockReturnValue(new Promise(() => undefined));
    setup();
    toFork();
    press("Yes, let's set my target");
    await pick('Kano');
    vi.useFakeTimers();
    press('Skip');
    await act(() => vi.advanceTimersByTimeAsync(FINISH_WAIT_MS - 1));
    expect(navigation.replace).not.toHaveBeenCalled();
    // The goal was handed over at once, beside the profile, not after it.
    expect(services.saveGoal).toHaveBeenCalled();
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(navigation.replace).toHaveBeenCalledWith('Welcome');
  });
});

describe('OnboardingScreen lists', () => {
  it('searches universities once typing pauses, shows only the newest answer, and a new state starts over', async () => {
    const first = deferred<UniversityList>();
    const second = deferred<UniversityList>();
    setup();
    await toUniversity();
    await flush();
    vi.useFakeTimers();
    expect(services.getUniversities).toHaveBeenLastCalledWith({ state: 'Lagos', q: '' });
    services.getUniversities.mockReturnValueOnce(first.promise).mockReturnValueOnce(second.promise);

    const box = screen.getByRole('searchbox', { name: 'Search' });
    fireEvent.change(box, { target: { value: 'u' } });
    fireEvent.change(box, { target: { value: 'un' } });
    await act(() => vi.advanceTimersByTimeAsync(UNIVERSITY_SEARCH_DELAY_MS));
    fireEvent.change(box, { target: { value: 'lasu' } });
    await act(() => vi.advanceTimersByTimeAsync(UNIVERSITY_SEARCH_DELAY_MS));
    expect(services.getUniversities.mock.calls.slice(1)).toEqual([[{ state: 'Lagos', q: 'un' }], [{ state: 'Lagos', q: 'lasu' }]]);

    await act(async () => {
      second.resolve(universityList(LASU));
      await Promise.resolve();
      first.resolve(universityList(UNILAG));
      await Promise.resolve();
    });
    expect(screen.getByRole('radio', { name: 'Lagos State University' })).toBeTruthy();
    expect(screen.queryByRole('radio', { name: 'University of Lagos' })).toBeNull();

    press('Search every university');
    await flush();
    expect(services.getUniversities).toHaveBeenLastCalledWith({ state: null, q: '' });
    expect(screen.getByRole('searchbox', { name: 'Search all universities' })).toHaveProperty('value', '');
  });

  it('lists the built-in courses for a built-in university', async () => {
    setup();
    await toUniversity();
    await pick(BUILT_IN.name);
    press('Continue');
    await flush();
    expect(services.getCourses).toHaveBeenCalledWith({ universityId: null });
  });

  it('drops a course list that comes after another university was chosen', async () => {
    const late = deferred<CourseList>();
    services.getCourses.mockReturnValueOnce(late.promise).mockResolvedValueOnce(courseList(MEDICINE));
    setup();
    await toUniversity();
    await pick('University of Lagos');
    press('Continue');
    press('Go back');
    await pick('Lagos State University');
    press('Continue');
    expect(await screen.findByRole('radio', { name: 'Medicine and Surgery' })).toBeTruthy();
    await act(async () => {
      late.resolve(courseList(LAW));
      await Promise.resolve();
    });
    expect(screen.queryByRole('radio', { name: 'Law' })).toBeNull();
  });

  it('clears the cut-off of the last visit and drops one that comes too late', async () => {
    const late = deferred<CutoffResult>();
    services.getCutoff.mockReturnValueOnce(late.promise).mockReturnValueOnce(new Promise(() => undefined));
    setup();
    await toUniversity();
    await pick('University of Lagos');
    press('Continue');
    await pick('Law');
    press('Show me the mark');
    press('Go back');
    await pick('Medicine and Surgery');
    press('Show me the mark');
    await act(async () => {
      late.resolve(VERIFIED);
      await Promise.resolve();
    });
    expect(screen.getByText('Looking up your target…')).toBeTruthy();
    expect(screen.queryByText('UTME mark')).toBeNull();
  });

  it('clears the university and the course when another state is chosen', async () => {
    setup();
    await toUniversity();
    await pick('University of Lagos');
    press('Continue');
    await pick('Law');
    press('Go back');
    press('Go back');
    await pick('Oyo');
    press('Continue');
    expect(await screen.findByRole('radio', { name: 'University of Ibadan' })).toHaveProperty('ariaChecked', 'false');
    expect(screen.getByRole('button', { name: 'Continue' })).toHaveProperty('disabled', true);
    press('Skip');
    await flush();
    expect(services.saveGoal).toHaveBeenCalledWith(expect.objectContaining({ state: 'Oyo', universityId: null, courseId: null, courseName: null }));
  });
});
