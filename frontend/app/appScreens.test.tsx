import { act, render, screen } from '@testing-library/react';
import { createRef } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { type NavigationActions, StackNavigator } from '../shell/navigation/StackNavigator';
import { USER_KEY } from '../shell/session/authService';
import { credentialStore } from '../shell/session/credentialStore';
import { storage } from '../shell/storage/storage';
import { flushIo } from '../shell/testing/clock';
import { resetLocalState } from '../shell/testing/localState';
import { scriptedFetch } from '../shell/testing/scriptedFetch';
import { loadScreenCode } from '../shell/testing/screens';
import { APP_SCREENS } from './appScreens';

// The onboarding screen reads who is signed in; the stored session is what the splash decides on.
vi.mock('../shell/session/AuthContext', () => ({ useAuth: () => ({ user: null }) }));

afterEach(() => {
  vi.useRealTimers();
});

describe("the application's screens", () => {
  it.each([
    ['signed out', false],
    ['signed in to an account that has not been through it', true],
  ])('from the splash, with onboarding due, %s, land on the onboarding screen', async (_name, signedIn) => {
    await resetLocalState();
    const backend = scriptedFetch().on('GET', '/users/profile', { json: { user: { name: 'Ada Obi' } } });
    vi.stubGlobal('fetch', backend.fetch);
    if (signedIn) {
      await storage.setItem(USER_KEY, JSON.stringify({ name: 'Ada Obi' }));
      await credentialStore.set('userToken', 'tok-1');
    }
    // The store's set-up runs on real timers; only the splash's wait is faked.
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    const ref = createRef<NavigationActions>();
    await loadScreenCode(APP_SCREENS, 'Onboarding');
    render(<StackNavigator ref={ref} screens={APP_SCREENS} initialRouteName="Splash" />);
    await act(() => vi.advanceTimersByTimeAsync(3100));
    vi.useRealTimers();
    await act(() => flushIo());
    expect(ref.current?.getState().routes.map((route) => route.name)).toEqual(['Onboarding']);
    expect(await screen.findByRole('heading', { name: "Hi, I'm Vale" })).toBeTruthy();
    expect(backend.to('GET', '/users/profile')).toHaveLength(signedIn ? 1 : 0);
  });
});
