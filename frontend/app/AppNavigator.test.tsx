import { act, render, screen } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { AppNavigator } from './AppNavigator';
import type { ScreenProps, ScreenRegistry } from '../shell/navigation/StackNavigator';
import { waitUntil } from '../shell/testing/wait';

interface FakeAuth {
  user: { id: number } | null;
  loading: boolean;
}
const auth = vi.hoisted((): FakeAuth => ({ user: null, loading: true }));
vi.mock('../shell/session/AuthContext', () => ({ useAuth: () => auth }));
const services = vi.hoisted(() => ({
  startActivitySync: vi.fn(),
  startPresence: vi.fn(),
  stopPresence: vi.fn(),
  fetchGoal: vi.fn(() => Promise.resolve()),
  inviteListeners: new Set<(invite: unknown, serverNow: unknown) => void>(),
}));
vi.mock('../shell/storage/activityTracker', () => ({ startActivitySync: services.startActivitySync }));
vi.mock('../admission/admissionService', () => ({ fetchGoal: services.fetchGoal }));
vi.mock('../shell/session/presence', () => ({
  startPresence: services.startPresence,
  stopPresence: services.stopPresence,
  onInvite: (listener: (invite: unknown, serverNow: unknown) => void) => {
    services.inviteListeners.add(listener);
    return () => services.inviteListeners.delete(listener);
  },
  duelApi: { accept: vi.fn(), decline: vi.fn(() => Promise.resolve({})) },
}));
const crash = vi.hoisted(() => ({ setCrashScreen: vi.fn() }));
vi.mock('../shell/root/crashReporter', () => crash);

function Named({ route, navigation }: ScreenProps) {
  return (
    <section aria-label={route.name}>
      <button type="button" onClick={() => { navigation.push('Quiz'); }}>
        quiz
      </button>
    </section>
  );
}

const ALL: ScreenRegistry = { Splash: Named, MainTabs: Named, Quiz: Named, Welcome: Named, Login: Named };

function setup(screens: ScreenRegistry, notice: boolean) {
  const view = render(<AppNavigator initialRouteName="MainTabs" screens={screens} noticePending={() => Promise.resolve(notice)} />);
  const change = async (next: Partial<FakeAuth>) => {
    Object.assign(auth, next);
    await act(async () => {
      view.rerender(<AppNavigator initialRouteName="MainTabs" screens={screens} noticePending={() => Promise.resolve(notice)} />);
      await Promise.resolve();
    });
  };
  return change;
}

const stack = () => Array.from(document.querySelectorAll('[data-route]')).map((card) => card.getAttribute('data-route'));

beforeEach(() => {
  auth.user = null;
  auth.loading = true;
  vi.clearAllMocks();
});

describe('AppNavigator', () => {
  it('starts the signed-in services for every user record and stops presence at sign-out', async () => {
    const change = setup(ALL, false);
    await change({ loading: false, user: { id: 1 } });
    await change({ user: { id: 1 } });
    expect(services.startActivitySync).toHaveBeenCalledTimes(2);
    expect(services.startPresence).toHaveBeenCalledTimes(2);
    // The goal chosen before sign-in (or kept while offline) goes to the account at sign-in.
    await waitUntil(() => {
      expect(services.fetchGoal).toHaveBeenCalledTimes(2);
    });
    await change({ user: null });
    expect(services.stopPresence).toHaveBeenCalled();
    expect(services.fetchGoal).toHaveBeenCalledTimes(2);
  });

  it.each([
    [false, ['Welcome']],
    [true, ['Welcome', 'Login']],
  ])('when the session ends (notice %s) leaves the stack as %j', async (notice, expected) => {
    const change = setup(ALL, notice);
    await change({ loading: false, user: { id: 1 } });
    act(() => { screen.getByRole('button', { name: 'quiz' }).click(); });
    expect(stack()).toEqual(['MainTabs', 'Quiz']);
    await change({ user: null });
    expect(stack()).toEqual(expected);
  });

  it('does not reset when nobody was signed in', async () => {
    const change = setup(ALL, false);
    await change({ loading: false, user: null });
    expect(stack()).toEqual(['MainTabs']);
  });

  it('falls back to the main tabs while the account screens are not built', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const change = setup({ MainTabs: Named, Quiz: Named }, true);
    await change({ loading: false, user: { id: 1 } });
    act(() => { screen.getByRole('button', { name: 'quiz' }).click(); });
    await change({ user: null });
    expect(stack()).toEqual(['MainTabs']);
  });

  it('tells the crash reporter the focused route', () => {
    setup(ALL, false);
    expect(crash.setCrashScreen).toHaveBeenLastCalledWith('MainTabs');
    act(() => { screen.getByRole('button', { name: 'quiz' }).click(); });
    expect(crash.setCrashScreen).toHaveBeenLastCalledWith('Quiz');
  });

  it.each([
    ['with the duel screen', { ...ALL, Duel: Named }, 1],
    ['without the duel screen', ALL, 0],
  ])('offers duel invites to a signed-in student only %s', async (_case, screens, shown) => {
    const change = setup(screens, false);
    await change({ loading: false, user: { id: 1 } });
    const now = Date.now();
    act(() => {
      for (const listener of services.inviteListeners) {
        listener({ duelId: 4, expiresAt: new Date(now + 20_000).toISOString(), from: 'Ada', subject: 'Biology' }, new Date(now).toISOString());
      }
    });
    expect(screen.queryAllByRole('dialog', { name: 'Ada wants a Biology duel' })).toHaveLength(shown);
    await change({ user: null });
    expect(screen.queryAllByRole('dialog')).toHaveLength(0);
  });
});
