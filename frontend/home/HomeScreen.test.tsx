import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { createRef } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { type CurrentChallenge, normaliseCurrent } from '../competition/challenge/challengeService';
import { duelLinks } from '../competition/duelLinks';
import type { RouteName, TabName } from '../shell/navigation/routes';
import { type NavigationActions, type ScreenComponent, type ScreenProps, StackNavigator } from '../shell/navigation/StackNavigator';
import type { QuizSnapshot } from '../shell/storage/resumeStore';
import { flushIo } from '../shell/testing/clock';
import { resetLocalState } from '../shell/testing/localState';
import { type ScriptedFetch, scriptedFetch } from '../shell/testing/scriptedFetch';
import { homeData, type HomeData } from './homeData';
import { authService } from '../shell/session/authService';
import { HomeScreen } from './HomeScreen';
import { quizSnapshot } from '../shell/testing/quizSnapshot';

interface FakeAuth {
  isGuest: boolean;
  isOffline: boolean;
  user: { name?: string } | null;
  refreshProfile: () => Promise<null>;
}
const auth = vi.hoisted((): FakeAuth => ({ isGuest: false, isOffline: false, user: { name: 'Ada Okafor' }, refreshProfile: vi.fn(() => Promise.resolve(null)) }));
vi.mock('../shell/session/AuthContext', () => ({ useAuth: () => auth }));
// Every confirmation is answered with its confirming button.
const dialogs = vi.hoisted(() => ({ showDialog: vi.fn((_title: string, _message?: string, buttons?: readonly { onPress?: () => void }[]) => { buttons?.at(-1)?.onPress?.(); }) }));
vi.mock('../desktop/dialogShim', () => dialogs);

const ENDED = '2026-12-15T10:00:00.000Z';

function dashboard(endedAt = ENDED) {
  return {
    subjects: [
      { id: 2, name: 'Mathematics', accuracy: 75, questionsAnswered: 20 },
      { id: 5, name: 'Physics', accuracy: 50, questionsAnswered: 10 },
    ],
    lastSession: { subjects: [{ id: 2, name: 'Mathematics' }], mode: 'practice', correctAnswers: 15, totalQuestions: 20, endedAt },
    studyStreak: { current: 2 },
    today: { questionsAnswered: 12 },
    week: {
      days: ['Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat', 'Sun'].map((day, index) => ({ date: `2026-12-${String(14 + index)}`, questions: index === 2 ? 12 : 0, isToday: index === 2, isFuture: index > 2 })),
      daysStudied: 1,
    },
  };
}

const snapshot = (overrides: Partial<QuizSnapshot> = {}): QuizSnapshot =>
  quizSnapshot({
    quizId: 'q7',
    timeLeft: 1500,
    mode: 'exam',
    title: 'Mathematics mock',
    answered: 4,
    total: 40,
    params: { mode: 'exam', subjects: [{ id: 2, name: 'Mathematics' }], duration: 30 },
    ...overrides,
  });

interface Fixture {
  dashboard: unknown;
  quiz: QuizSnapshot | null;
  hidden: string | null;
}

function fakeData(fixture: Fixture) {
  return {
    loadDashboard: vi.fn(() => Promise.resolve({ session: { name: 'Ada Okafor' }, dashboard: fixture.dashboard as never })),
    loadResume: vi.fn(() => Promise.resolve({ quiz: fixture.quiz, media: [] })),
    loadChallenge: vi.fn((): Promise<CurrentChallenge | null> => Promise.resolve(null)),
    clearQuiz: vi.fn(() => Promise.resolve()),
    readHiddenKey: vi.fn(() => Promise.resolve(fixture.hidden)),
    writeHiddenKey: vi.fn((key: string) => {
      fixture.hidden = key;
      return Promise.resolve();
    }),
  } satisfies HomeData;
}

function Named({ route }: ScreenProps) {
  return <p>screen {route.name}</p>;
}

let backend: ScriptedFetch;
const opened: { name: string; params: unknown }[] = [];

function setWidth(width: number) {
  Object.defineProperty(window, 'innerWidth', { configurable: true, value: width });
  window.dispatchEvent(new Event('resize'));
}

async function openHome(data: HomeData, { built = [] as RouteName[], tabs = [] as TabName[] } = {}) {
  function Tabs({ navigation }: ScreenProps) {
    return <HomeScreen navigation={navigation} onOpenTab={vi.fn()} hasTab={(tab) => tabs.includes(tab)} data={data} />;
  }
  const screens: Partial<Record<RouteName, ScreenComponent>> = { MainTabs: Tabs };
  for (const name of ['ExamConfig', 'ExamCategory', 'Quiz', 'SignUp', 'GuestPractice', 'Performance', ...built] as RouteName[]) screens[name] = Named;
  const ref = createRef<NavigationActions>();
  render(
    <StackNavigator
      ref={ref}
      screens={screens}
      initialRouteName="MainTabs"
      onStateChange={(state) => {
        const top = state.routes.at(-1);
        if (top && top.name !== 'MainTabs') opened.push({ name: top.name, params: top.params });
      }}
    />,
  );
  await act(() => flushIo());
  return ref;
}

/** Leaves Home for another screen and comes back, as a focus of the tab. */
async function refocus(ref: React.RefObject<NavigationActions | null>) {
  act(() => { ref.current?.navigate('ExamCategory'); });
  act(() => { ref.current?.goBack(); });
  await act(() => flushIo());
}

const before = (a: Element, b: Element) => Boolean(a.compareDocumentPosition(b) & Node.DOCUMENT_POSITION_FOLLOWING);

beforeEach(async () => {
  await resetLocalState();
  opened.length = 0;
  auth.isGuest = false;
  auth.isOffline = false;
  backend = scriptedFetch()
    .on('GET', '/banners', { json: { banners: [] } })
    .on('GET', '/settings/jamb-countdown', { json: { enabled: true, examAt: '2027-04-24T07:00:00Z', style: 'tiles', serverNow: new Date().toISOString() } });
  vi.stubGlobal('fetch', backend.fetch);
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  setWidth(800);
  duelLinks.takeDuelCode();
});

afterEach(async () => {
  await act(() => flushIo());
  vi.unstubAllGlobals();
});

describe('HomeScreen', () => {
  it('shows a guest the reduced Home and asks the backend for none of the student data', async () => {
    auth.isGuest = true;
    const data = fakeData({ dashboard: dashboard(), quiz: snapshot(), hidden: null });
    await openHome(data);
    expect(screen.getByRole('heading', { level: 1 }).textContent).toBe('Guest');
    expect(screen.getByText("You're exploring as a guest")).toBeTruthy();
    expect(screen.getByRole('heading', { name: 'Ready for a mock exam?' })).toBeTruthy();
    expect(document.querySelector('[data-part="exam-countdown"]')).not.toBeNull();
    // Only the built screens are listed: practice (open to guests) and the locked progress screen.
    const tools = screen.getByRole('region', { name: 'Study tools' });
    expect([...tools.querySelectorAll('[data-tool]')].map((tool) => tool.getAttribute('data-tool'))).toEqual(['past', 'performance']);
    expect(within(tools).getAllByLabelText('Needs an account')).toHaveLength(1);
    for (const load of [data.loadDashboard, data.loadResume, data.loadChallenge]) expect(load).not.toHaveBeenCalled();
    expect(screen.queryByText('THIS WEEK')).toBeNull();
    expect(screen.queryByText('MOCK EXAM IN PROGRESS')).toBeNull();
    fireEvent.click(screen.getByText("You're exploring as a guest"));
    expect(opened.at(-1)?.name).toBe('SignUp');
  });

  it('lays a signed-in student out in one column in order, and in two columns from exactly 1024 px', async () => {
    const data = fakeData({ dashboard: dashboard(), quiz: snapshot(), hidden: null });
    await openHome(data);
    expect(screen.getByRole('heading', { level: 1 }).textContent).toBe('Ada');
    const order = [
      screen.getByText('MOCK EXAM IN PROGRESS'),
      screen.getByRole('heading', { name: 'Ready for a mock exam?' }),
      screen.getByRole('region', { name: 'Study tools' }),
      document.querySelector('[data-part="exam-countdown"]') as Element,
      screen.getByText('THIS WEEK'),
    ];
    for (let i = 1; i < order.length; i += 1) expect(before(order[i - 1] as Element, order[i] as Element)).toBe(true);
    expect(screen.getByText('Strongest Mathematics 75% · Weakest Physics 50%')).toBeTruthy();
    // A saved quiz keeps the continue card away.
    expect(screen.queryByText('CONTINUE WHERE YOU STOPPED')).toBeNull();
    expect(document.querySelector('[data-home-layout]')?.getAttribute('data-home-layout')).toBe('column');

    act(() => { setWidth(1024); });
    expect(document.querySelector('[data-home-layout]')?.getAttribute('data-home-layout')).toBe('columns');
    expect(screen.queryByRole('button', { name: 'See all' })).toBeNull();
  });

  it('names each tool by its title alone, the one drawn with the mascot too', async () => {
    await openHome(fakeData({ dashboard: dashboard(), quiz: null, hidden: null }), { built: ['ValeChat'] });
    fireEvent.click(within(screen.getByRole('region', { name: 'Study tools' })).getByRole('button', { name: 'Ask Vale' }));
    expect(opened.at(-1)?.name).toBe('ValeChat');
  });

  it('reopens the saved quiz with its own params and the snapshot, and starts fresh in its mode', async () => {
    const saved = snapshot();
    const data = fakeData({ dashboard: dashboard(), quiz: saved, hidden: null });
    const ref = await openHome(data);
    fireEvent.click(screen.getByRole('button', { name: 'Carry on' }));
    expect(opened.at(-1)).toEqual({ name: 'Quiz', params: { ...saved.params, resumeSnapshot: saved } });

    act(() => { ref.current?.goBack(); });
    await act(() => flushIo());
    fireEvent.click(screen.getByRole('button', { name: 'Start fresh' }));
    expect(dialogs.showDialog.mock.calls.at(-1)?.[0]).toBe('Start fresh?');
    expect(data.clearQuiz).toHaveBeenCalled();
    expect(opened.at(-1)).toEqual({ name: 'ExamConfig', params: { initialMode: 'exam' } });
  });

  it('cancelling the quiz drops it from the card at once and brings the continue card back', async () => {
    const data = fakeData({ dashboard: dashboard(), quiz: snapshot(), hidden: null });
    await openHome(data);
    fireEvent.click(screen.getByRole('button', { name: 'Cancel this quiz' }));
    expect(dialogs.showDialog.mock.calls.at(-1)?.[0]).toBe('Cancel this quiz?');
    expect(screen.queryByText('MOCK EXAM IN PROGRESS')).toBeNull();
    expect(screen.getByText('CONTINUE WHERE YOU STOPPED')).toBeTruthy();
  });

  it('keeps a hidden continue card hidden until the last practice changes', async () => {
    const fixture: Fixture = { dashboard: dashboard(), quiz: null, hidden: null };
    const data = fakeData(fixture);
    const ref = await openHome(data);
    fireEvent.click(screen.getByRole('button', { name: 'Hide this' }));
    expect(data.writeHiddenKey).toHaveBeenCalledWith(`${ENDED}|2`);
    expect(screen.queryByText('CONTINUE WHERE YOU STOPPED')).toBeNull();

    await refocus(ref);
    expect(screen.queryByText('CONTINUE WHERE YOU STOPPED')).toBeNull();

    fixture.dashboard = dashboard('2026-12-16T09:00:00.000Z');
    await refocus(ref);
    expect(screen.getByText('CONTINUE WHERE YOU STOPPED')).toBeTruthy();
  });

  it('opens a duel code waiting at focus once, and only once the duel screen exists', async () => {
    duelLinks.receive('https://mentorvale.app/duel/abc123');
    const data = fakeData({ dashboard: dashboard(), quiz: null, hidden: null });
    const ref = await openHome(data, { built: ['Duel'] });
    expect(opened.filter((entry) => entry.name === 'Duel')).toEqual([{ name: 'Duel', params: { joinCode: 'ABC123' } }]);
    act(() => { ref.current?.goBack(); });
    await act(() => flushIo());
    expect(opened.filter((entry) => entry.name === 'Duel')).toHaveLength(1);
    // A code arriving while Home is shown opens the duel at once.
    act(() => { duelLinks.receive('/duel/zz99'); });
    expect(opened.at(-1)).toEqual({ name: 'Duel', params: { joinCode: 'ZZ99' } });
  });

  it.each([
    ['the device clock two days behind', -2 * 24 * 3600_000],
    ['the device clock right', 0],
  ])('counts the weekly challenge time left on the backend clock, with %s', async (_case, deviceBehind) => {
    const server = Date.now();
    vi.useFakeTimers({ toFake: ['Date'], now: server + deviceBehind });
    try {
      const data = fakeData({ dashboard: dashboard(), quiz: null, hidden: null });
      const reply = { challenge: { id: 'w1', status: 'live', title: 'Science week', endsAt: new Date(server + 5 * 3600_000).toISOString(), questionCount: 20, durationMinutes: 25, participants: 8 }, mine: null, serverNow: new Date(server).toISOString() };
      data.loadChallenge.mockImplementation(() => Promise.resolve(normaliseCurrent(reply, Date.now())));
      await openHome(data, { built: ['WeeklyChallenge'] });
      expect(screen.getByText('WEEKLY CHALLENGE · 5H LEFT')).toBeTruthy();
    } finally {
      vi.useRealTimers();
    }
  });

  it('leaves a code waiting while there is no duel screen', async () => {
    duelLinks.receive('/duel/wait42');
    await openHome(fakeData({ dashboard: dashboard(), quiz: null, hidden: null }));
    expect(opened.some((entry) => entry.name === 'Duel')).toBe(false);
    expect(duelLinks.takeDuelCode()).toBe('WAIT42');
  });
});

describe('HomeScreen requests', () => {
  // Every route Home asks of the backend on a focus, each answered only when the test lets it.
  const ROUTES: readonly [string, unknown][] = [
    ['/stats/user-dashboard', dashboard()],
    ['/activity/resume', { items: [] }],
    ['/challenges/current', { challenge: null }],
    ['/banners', { banners: [] }],
    ['/settings/jamb-countdown', { enabled: false }],
    ['/leaderboard', { data: [] }],
  ];

  function holdReplies() {
    let release: () => void = () => undefined;
    const gate = new Promise<void>((resolve) => {
      release = resolve;
    });
    backend = scriptedFetch();
    for (const [path, json] of ROUTES) backend.on('GET', path, () => gate.then(() => ({ json })));
    backend.on('POST', '/banners/seen', { json: {} });
    vi.stubGlobal('fetch', backend.fetch);
    return release;
  }

  const asked = () => ROUTES.map(([path]) => [path, backend.to('GET', path).length]);

  it('sends each of a focus\'s requests once, all before any has answered, and again once per later focus', async () => {
    await authService.saveSession({ id: 'ada', name: 'Ada Okafor', token: 't-ada' });
    const release = holdReplies();
    const ref = await openHome(homeData, { built: ['Leaderboard'] });
    expect(asked()).toEqual(ROUTES.map(([path]) => [path, 1]));

    release();
    await act(() => flushIo());
    expect(asked()).toEqual(ROUTES.map(([path]) => [path, 1]));

    await refocus(ref);
    expect(asked()).toEqual(ROUTES.map(([path]) => [path, 2]));
  });
});
