import { act, render, waitFor } from '@testing-library/react';
import { useEffect } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { apiClient } from './apiClient';
import { AuthProvider, type AuthContextValue, GOOGLE_SESSION_MISSING, useAuth } from './AuthContext';
import { authService } from './authService';
import { credentialStore } from './credentialStore';
import { storage } from '../storage/storage';
import { advance, flushIo, useFakeClock } from '../testing/clock';
import { resetLocalState, storedEntries } from '../testing/localState';
import { scriptedFetch, type ScriptedFetch } from '../testing/scriptedFetch';
import { setDocumentVisible } from '../testing/visibility';

let backend: ScriptedFetch;
let auth: AuthContextValue;

function Probe() {
  const value = useAuth();
  useEffect(() => {
    auth = value;
  });
  return null;
}

async function mount(): Promise<void> {
  render(
    <AuthProvider>
      <Probe />
    </AuthProvider>,
  );
  await waitFor(() => {
    expect(auth.loading).toBe(false);
  });
}

const PROFILE = { id: 7, name: 'Ada', email: 'ada@example.ng' };
const tokens = async () => [await credentialStore.get('userToken'), await credentialStore.get('refreshToken')];

beforeEach(async () => {
  await resetLocalState();
  backend = scriptedFetch();
  vi.stubGlobal('fetch', backend.fetch);
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  setDocumentVisible(true);
});

afterEach(() => {
  vi.useRealTimers();
});

describe('start-up', () => {
  it('starts signed out on a new device, reading the device id', async () => {
    await mount();
    expect(auth.user).toBeNull();
    expect(auth.isGuest).toBe(false);
    expect(auth.deviceId).toMatch(/^[0-9a-f-]{36}$/);
    expect(backend.requests).toEqual([]);
  });

  it('starts in guest mode when the flag is stored', async () => {
    await storage.setItem('mentorvale_guest_mode', 'true');
    await mount();
    expect(auth.isGuest).toBe(true);
  });

  it('restores a stored session and refreshes its profile', async () => {
    await authService.saveSession({ name: 'Old name', token: 't1', refreshToken: 'r1' });
    backend.on('GET', '/users/profile', { json: PROFILE });
    await mount();
    expect(auth.user).toEqual(PROFILE);
    expect(auth.isOffline).toBe(false);
    expect(backend.requests[0]?.headers.Authorization).toBe('Bearer t1');
    expect(await authService.getSession()).toEqual({ ...PROFILE, token: 't1', refreshToken: 'r1' });
  });

  it('keeps a stored session with a token, marked offline, when the network is down', async () => {
    await authService.saveSession({ ...PROFILE, token: 't1' });
    backend.on('GET', '/users/profile', { networkError: 'Failed to fetch' });
    await mount();
    expect(auth.user).toMatchObject({ ...PROFILE, token: 't1' });
    expect(auth.isOffline).toBe(true);
  });

  it('starts signed out from a stored profile without a token, without asking the backend', async () => {
    await storage.setItem('user', JSON.stringify(PROFILE));
    await mount();
    expect(auth.user).toBeNull();
    expect(backend.requests).toEqual([]);
  });

  it('ends the session when the backend answers the stored token with 401', async () => {
    await authService.saveSession({ ...PROFILE, token: 't1', refreshToken: 'r1' });
    backend.on('GET', '/users/profile', { status: 401, json: { code: 'SESSION_REPLACED' } });
    await mount();
    await waitFor(async () => {
      expect(await tokens()).toEqual([null, null]);
    });
    expect(auth.user).toBeNull();
    expect(await storedEntries()).toMatchObject({ savedEmail: 'ada@example.ng', signedOutNotice: 'SESSION_REPLACED' });
    expect(await storedEntries()).not.toHaveProperty('user');
  });
});

describe('signing in', () => {
  it.each([
    ['tokens beside the user', { accessToken: 't1', refreshToken: 'r1', user: PROFILE }],
    ['a flat reply with token', { ...PROFILE, token: 't1', refreshToken: 'r1' }],
    ['the token only inside user', { user: { ...PROFILE, token: 't1', refreshToken: 'r1' } }],
  ])('adopts the session from %s', async (_name, reply) => {
    backend.on('POST', '/auth/login', { json: reply }).on('GET', '/users/profile', { json: { ...PROFILE, name: 'Ada Obi' } });
    await mount();
    await act(async () => {
      expect(await auth.login(' ADA@example.ng', 'pw')).toEqual(reply);
    });
    expect(auth.user).toEqual({ ...PROFILE, name: 'Ada Obi' });
    expect(await tokens()).toEqual(['t1', 'r1']);
    expect(backend.to('GET', '/users/profile')[0]?.headers.Authorization).toBe('Bearer t1');
    const plain = await storedEntries();
    expect(JSON.parse(plain.user ?? '')).toEqual({ ...PROFILE, name: 'Ada Obi' });
    expect(JSON.stringify(plain)).not.toContain('t1');
    expect(JSON.stringify(plain)).not.toContain('r1');
  });

  it('keeps guest mode and the backend message on a wrong password', async () => {
    await storage.setItem('mentorvale_guest_mode', 'true');
    backend.on('POST', '/auth/login', { status: 401, json: { message: 'Invalid email or password' } });
    await mount();
    await act(async () => {
      await expect(auth.login('ada@example.ng', 'wrong')).rejects.toMatchObject({ status: 401, message: 'Invalid email or password' });
    });
    expect(auth.isGuest).toBe(true);
    expect(await authService.getGuestMode()).toBe(true);
  });

  it.each<[string, (value: AuthContextValue) => Promise<unknown>, string]>([
    ['login without a token', (value) => value.login('a@b.ng', 'pw'), 'Email sign-in did not return an access token.'],
    ['verification without data', (value) => value.completeVerification(null), 'Verification did not return an account session.'],
    ['verification without a token', (value) => value.completeVerification({ user: PROFILE }), 'Your email was verified, but the sign-in session was missing. Please sign in.'],
    ['Google without data', (value) => value.loginWithGoogle('id-1'), GOOGLE_SESSION_MISSING],
    ['a desktop record without a token', (value) => value.loginWithDesktopSession({ accessToken: '', user: PROFILE }), GOOGLE_SESSION_MISSING],
  ])('refuses %s', async (_name, action, message) => {
    backend.on('POST', '/auth/login', { json: { user: PROFILE } }).on('POST', '/auth/google', { status: 204 });
    await mount();
    await act(async () => {
      await expect(action(auth)).rejects.toThrow(message);
    });
    expect(auth.user).toBeNull();
  });

  it('adopts the desktop Google session and a verification reply', async () => {
    backend.on('GET', '/users/profile', { json: PROFILE });
    await mount();
    await act(async () => {
      await auth.loginWithDesktopSession({ accessToken: 'g1', refreshToken: 'gr', user: PROFILE });
    });
    expect(await tokens()).toEqual(['g1', 'gr']);
    expect(auth.user).toEqual(PROFILE);
    await act(async () => {
      await auth.completeVerification({ accessToken: 'v1', user: PROFILE });
    });
    expect(await tokens()).toEqual(['v1', 'gr']);
  });
});

describe('profile refresh', () => {
  it('replaces both tokens when the profile reply carries a session, and leaves them otherwise', async () => {
    await authService.saveSession({ ...PROFILE, token: 't1', refreshToken: 'r1' });
    backend.on('GET', '/users/profile', { json: { ...PROFILE, session: { accessToken: 't2', refreshToken: 'r2' } } }, { json: PROFILE });
    await mount();
    expect(await tokens()).toEqual(['t2', 'r2']);
    expect(auth.user).toEqual(PROFILE);
    await act(async () => {
      await auth.refreshProfile();
    });
    expect(await tokens()).toEqual(['t2', 'r2']);
  });

  it('does not bring a user back who signed out while the refresh was on its way', async () => {
    await authService.saveSession({ ...PROFILE, token: 't1' });
    let answer: () => void = () => undefined;
    backend.on(
      'GET',
      '/users/profile',
      () =>
        new Promise((resolve) => {
          answer = () => {
            resolve({ json: PROFILE });
          };
        }),
    );
    render(
      <AuthProvider>
        <Probe />
      </AuthProvider>,
    );
    await waitFor(() => {
      expect(backend.requests).toHaveLength(1);
    });
    await act(async () => {
      await auth.logout();
    });
    await act(async () => {
      answer();
      await flushIo();
    });
    expect(auth.user).toBeNull();
    expect(auth.loading).toBe(false);
    expect(await storedEntries()).not.toHaveProperty('user');
  });

  it('refreshes on return to the application at most once per 30 s', async () => {
    await authService.saveSession({ ...PROFILE, token: 't1' });
    backend.on('GET', '/users/profile', { json: PROFILE });
    useFakeClock();
    render(
      <AuthProvider>
        <Probe />
      </AuthProvider>,
    );
    await act(() => advance(100));
    expect(backend.requests).toHaveLength(1);

    const returnAfter = async (ms: number) => {
      await act(async () => {
        setDocumentVisible(false);
        await advance(ms);
        setDocumentVisible(true);
        await flushIo();
      });
    };
    await returnAfter(1000);
    expect(backend.requests).toHaveLength(2);
    await returnAfter(20_000);
    expect(backend.requests).toHaveLength(2);
    await returnAfter(10_000);
    expect(backend.requests).toHaveLength(3);
  });
});

describe('signing out', () => {
  it('removes the session and keeps the saved e-mail address', async () => {
    await authService.saveSession({ ...PROFILE, token: 't1', refreshToken: 'r1' });
    backend.on('GET', '/users/profile', { json: PROFILE });
    await mount();
    await act(async () => {
      await auth.logout();
    });
    expect(auth.user).toBeNull();
    expect(await tokens()).toEqual([null, null]);
    expect(await authService.getSavedEmail()).toBe('ada@example.ng');
  });

  it('switches guest mode on and off', async () => {
    await mount();
    await act(async () => {
      await auth.startGuestMode();
    });
    expect(auth.isGuest).toBe(true);
    await act(async () => {
      await auth.exitGuestMode();
    });
    expect(auth.isGuest).toBe(false);
    expect(await authService.getGuestMode()).toBe(false);
  });

  it('registers its logout with the REST client while mounted', () => {
    const register = vi.spyOn(apiClient, 'setLogoutCallback');
    const { unmount } = render(
      <AuthProvider>
        <Probe />
      </AuthProvider>,
    );
    expect(register).toHaveBeenLastCalledWith(expect.any(Function));
    unmount();
    expect(register).toHaveBeenLastCalledWith(null);
  });
});
