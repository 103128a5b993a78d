import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { createRef } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { MainTabs } from './MainTabs';
import { type NavigationActions, type ScreenProps, StackNavigator } from '../shell/navigation/StackNavigator';
import { flushIo } from '../shell/testing/clock';
import { resetLocalState } from '../shell/testing/localState';

interface FakeAuth {
  isGuest: boolean;
  user: { name?: string } | null;
  refreshProfile: () => Promise<null>;
}
const auth = vi.hoisted((): FakeAuth => ({ isGuest: false, user: { name: 'Ada Okafor' }, refreshProfile: vi.fn(() => Promise.resolve(null)) }));
vi.mock('../shell/session/AuthContext', () => ({ useAuth: () => auth }));
const api = vi.hoisted(() => ({ get: vi.fn() }));
vi.mock('../shell/session/apiClient', () => ({ apiClient: api }));
const opener = vi.hoisted(() => ({ openExternalUrl: vi.fn(() => Promise.resolve()) }));
vi.mock('../desktop/openExternalUrl', () => opener);
// Home's own loads, which a test arranges: by default there is nothing to show.
const home = vi.hoisted(() => ({
  loadDashboard: vi.fn((): Promise<{ session: unknown; dashboard: unknown }> => Promise.resolve({ session: null, dashboard: null })),
  loadResume: vi.fn(() => Promise.resolve({ quiz: null, media: [] })),
  loadChallenge: vi.fn(() => Promise.resolve(null)),
  clearQuiz: vi.fn(() => Promise.resolve()),
  readHiddenKey: vi.fn(() => Promise.resolve(null)),
  writeHiddenKey: vi.fn(() => Promise.resolve()),
}));
vi.mock('../home/homeData', () => ({ homeData: home }));

function Named({ route }: ScreenProps) {
  return <p>screen {route.name}</p>;
}

function setWidth(width: number) {
  Object.defineProperty(window, 'innerWidth', { configurable: true, value: width });
  window.dispatchEvent(new Event('resize'));
}

function setup() {
  const ref = createRef<NavigationActions>();
  render(<StackNavigator ref={ref} screens={{ MainTabs, WeeklyChallenge: Named, Leaderboard: Named }} initialRouteName="MainTabs" />);
  return ref;
}

beforeEach(async () => {
  await resetLocalState();
  auth.isGuest = false;
  auth.user = { name: 'Ada Okafor' };
  api.get.mockResolvedValue({ status: 200, data: { enabled: false } });
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
});

// The last tab's reads and writes finish while the screen is still mounted.
afterEach(async () => {
  await act(() => flushIo());
});

describe('MainTabs', () => {
  it('shows the side navigation from 1024 pixels and the bottom bar below', () => {
    setWidth(1024);
    setup();
    expect(screen.getByRole('navigation', { name: 'Main' })).toBeTruthy();
    expect(screen.queryByRole('navigation', { name: 'Tabs' })).toBeNull();
    act(() => { setWidth(1023); });
    expect(screen.getByRole('navigation', { name: 'Tabs' })).toBeTruthy();
    expect(screen.queryByRole('navigation', { name: 'Main' })).toBeNull();
    expect(screen.getAllByRole('tab').map((tab) => tab.textContent)).toEqual(['Home', 'Videos', 'Study', 'Profile']);
  });

  it('switches tabs from the bar and asks for a fresh profile when it gains focus', () => {
    setWidth(800);
    setup();
    expect(auth.refreshProfile).toHaveBeenCalled();
    fireEvent.click(screen.getByRole('tab', { name: 'Videos' }));
    expect(screen.getByRole('tab', { name: 'Videos' }).getAttribute('aria-selected')).toBe('true');
  });

  it('marks the shown tab in the side navigation, and opens links and tabs from it', () => {
    setWidth(1280);
    const ref = setup();
    expect(screen.getByRole('link', { name: 'Home' }).getAttribute('aria-current')).toBe('page');
    // Items whose tab or screen is not there yet are left out rather than doing nothing.
    expect(screen.queryByRole('link', { name: 'Quiz duel' })).toBeNull();
    expect(screen.getByRole('link', { name: 'Leaderboard' })).toBeTruthy();
    fireEvent.click(screen.getByRole('link', { name: 'Video lessons' }));
    expect(screen.getByRole('link', { name: 'Video lessons' }).getAttribute('aria-current')).toBe('page');
    fireEvent.click(screen.getByRole('link', { name: 'Ada · Settings' }));
    fireEvent.click(screen.getByRole('link', { name: 'Home' }));
    expect(screen.getByRole('link', { name: 'Home' }).getAttribute('aria-current')).toBe('page');
    expect(ref.current?.getState().routes.map((route) => route.name)).toEqual(['MainTabs']);
    fireEvent.click(screen.getByRole('link', { name: 'Weekly challenge' }));
    expect(ref.current?.getState().routes.map((route) => route.name)).toEqual(['MainTabs', 'WeeklyChallenge']);
    expect(screen.getByText('COMPETE')).toBeTruthy();
  });

  it('names each item by its label alone, the one drawn with the mascot too', () => {
    setWidth(1280);
    const ref = createRef<NavigationActions>();
    render(<StackNavigator ref={ref} screens={{ MainTabs, ValeChat: Named }} initialRouteName="MainTabs" />);
    fireEvent.click(screen.getByRole('link', { name: 'Ask Vale' }));
    expect(ref.current?.getState().routes.map((route) => route.name)).toEqual(['MainTabs', 'ValeChat']);
  });

  it.each([
    [{ name: 'Ada Okafor' }, 'Ada · Settings'],
    [{}, 'Settings'],
  ])('names the settings item for %j', (user, label) => {
    auth.user = user;
    setWidth(1280);
    setup();
    fireEvent.click(screen.getByRole('link', { name: label }));
    expect(screen.getByRole('link', { name: label }).getAttribute('aria-current')).toBe('page');
  });
});

describe('release card', () => {
  it('announces a newer release and opens its installer', async () => {
    api.get.mockResolvedValue({ status: 200, data: { enabled: true, downloadUrl: 'https://downloads.example.org/Mentorvale-1.2.0.exe', version: '1.2.0' } });
    setWidth(1280);
    setup();
    expect(api.get).toHaveBeenCalledWith('/settings/desktop-release');
    await screen.findByText('Update available');
    expect(screen.getByText('Mentorvale 1.2.0 is ready to install')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Download installer' }));
    expect(opener.openExternalUrl).toHaveBeenCalledWith('https://downloads.example.org/Mentorvale-1.2.0.exe');
  });

  it('shows nothing when the check fails, and says why in the console', async () => {
    api.get.mockRejectedValue(new Error('offline'));
    setWidth(1280);
    setup();
    await waitFor(() => {
      expect(console.warn).toHaveBeenCalledWith('[DesktopSidebar] Release check unavailable:', 'offline');
    });
    expect(screen.queryByText('Update available')).toBeNull();
  });
});

describe('tabs opened before', () => {
  const DAYS = ['2026-01-05', '2026-01-06', '2026-01-07', '2026-01-08', '2026-01-09', '2026-01-10', '2026-01-11'];
  const DASHBOARD = {
    subjects: [{ id: 2, name: 'Mathematics', accuracy: 75, questionsAnswered: 40 }],
    lastSession: null,
    streak: 4,
    questionsToday: 5,
    week: { daysStudied: 2, days: DAYS.map((date, at) => ({ date, questions: at < 2 ? 10 : 0, isToday: at === 1, isFuture: at > 1 })) },
  };

  it('keep what Home showed when it cannot load again, and Home loads again each time it is shown', async () => {
    home.loadDashboard.mockClear();
    home.loadDashboard.mockResolvedValueOnce({ session: { name: 'Ada Okafor' }, dashboard: DASHBOARD });
    setWidth(1280);
    setup();
    await screen.findByText('2 days studied');
    expect(screen.getByText('Mathematics: 75% so far')).toBeTruthy();
    expect(home.loadDashboard).toHaveBeenCalledTimes(1);

    // Offline from here: every load answers nothing new.
    fireEvent.click(screen.getByRole('link', { name: 'Video lessons' }));
    await act(() => flushIo());
    // Home stays as it was, out of sight, and loads nothing while it is.
    const hidden = () => screen.getByText('2 days studied').closest('[data-tab]')?.hasAttribute('hidden');
    expect(hidden()).toBe(true);
    expect(home.loadDashboard).toHaveBeenCalledTimes(1);
    fireEvent.click(screen.getByRole('link', { name: 'Home' }));
    await act(() => flushIo());
    expect(home.loadDashboard).toHaveBeenCalledTimes(2);
    expect(hidden()).toBe(false);
    expect(screen.getByText('Mathematics: 75% so far')).toBeTruthy();
  });
});
