import { act, render, waitFor } from '@testing-library/react';
import { useEffect } from 'react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { AuthProvider, type AuthContextValue, useAuth } from '../session/AuthContext';
import { authService } from '../session/authService';
import { type OnboardingContextValue, OnboardingProvider, useOnboarding } from './OnboardingContext';
import { EMPTY_ONBOARDING_PROFILE } from './onboardingService';
import { storage } from './storage';
import { advance, flushIo, useFakeClock } from '../testing/clock';
import { resetLocalState } from '../testing/localState';
import { waitUntil } from '../testing/wait';
import { scriptedFetch, type ScriptedFetch, type ScriptedReply, type SeenRequest } from '../testing/scriptedFetch';

let backend: ScriptedFetch;
let auth: AuthContextValue;
let onboarding: OnboardingContextValue;

function Probe() {
  const authValue = useAuth();
  const value = useOnboarding();
  useEffect(() => {
    auth = authValue;
    onboarding = value;
  });
  return null;
}

async function mount(): Promise<void> {
  render(
    <AuthProvider>
      <OnboardingProvider>
        <Probe />
      </OnboardingProvider>
    </AuthProvider>,
  );
  await waitFor(() => {
    expect(auth.loading || onboarding.loading).toBe(false);
  });
  await act(() => flushIo());
}

const stored = async () => JSON.parse((await storage.getItem('onboarding_profile')) ?? 'null') as unknown;
const HOUR = 3_600_000;
const CHOICES = { motivation: 'admission', weakSubjects: ['Physics', 'Chemistry'], valeCharacter: 'calm' };

beforeEach(async () => {
  await resetLocalState();
  backend = scriptedFetch();
  vi.stubGlobal('fetch', backend.fetch);
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
});

// The server profiles by session token, as the backend would answer them.
const profileByToken = (profiles: Record<string, object>) => (request: SeenRequest): ScriptedReply => ({ json: profiles[request.headers.Authorization ?? ''] ?? {} });

describe('OnboardingProvider', () => {
  it('completes onboarding while signed out unsynced, and syncs once after the next sign-in', async () => {
    // The replies after sign-in are held back, so the refreshed profile lands while the sync runs.
    const held: (() => void)[] = [];
    const later = (json: unknown) => () =>
      new Promise<{ json: unknown }>((resolve) => {
        held.push(() => {
          resolve({ json });
        });
      });
    backend
      .on('PUT', '/users/profile', later({}))
      .on('POST', '/auth/login', { json: { accessToken: 't1', user: { id: 7, name: 'Ada' } } })
      .on('GET', '/users/profile', later({ id: 7, name: 'Ada Obi' }));
    await mount();
    let result: unknown;
    await act(async () => {
      result = await onboarding.completeOnboarding(CHOICES);
    });
    expect(result).toMatchObject({ ...CHOICES, completed: true, syncedToProfile: false });
    expect(await stored()).toMatchObject({ completed: true, syncedToProfile: false });
    expect(backend.requests).toEqual([]);

    await act(async () => {
      void auth.login('ada@example.ng', 'pw');
      await flushIo();
    });
    // The context's refresh of the profile and the sync's read of the account.
    await waitUntil(() => {
      expect(held).toHaveLength(2);
    });
    await act(async () => {
      for (const answer of held.splice(0)) answer();
      await flushIo();
    });
    expect(auth.user).toMatchObject({ name: 'Ada Obi' });
    await waitUntil(() => {
      expect(held).toHaveLength(1);
    });
    await act(async () => {
      held[0]?.();
      await flushIo();
    });
    expect(onboarding.syncedToProfile).toBe(true);
    expect(await stored()).toMatchObject({ ...CHOICES, syncedToProfile: true, account: 'id:7' });
    const puts = backend.to('PUT', '/users/profile');
    expect(puts).toHaveLength(1);
    expect(puts[0]?.headers.Authorization).toBe('Bearer t1');
    expect(puts[0]?.body).toMatchObject({ studyMotivation: 'admission', weakSubjects: ['Physics', 'Chemistry'], valeCharacter: 'calm' });
  });

  it("merges a skipped onboarding into the account's answers on a new computer: nothing of the account is overwritten, and the device takes its answers", async () => {
    const saved = { id: 7, name: 'Ada', studyMotivation: 'admission', weakSubjects: ['Physics'], valeCharacter: 'coach', onboardingCompletedAt: '2025-11-02T10:00:00.000Z' };
    backend
      .on('POST', '/auth/login', { json: { accessToken: 't1', user: saved } })
      .on('GET', '/users/profile', { json: saved })
      .on('PUT', '/users/profile', { json: saved });
    await mount();
    await act(async () => {
      await onboarding.completeOnboarding({ motivation: null, weakSubjects: [], valeCharacter: null });
      await auth.login('ada@example.ng', 'pw');
      await flushIo();
    });
    await waitUntil(() => {
      expect(onboarding.syncedToProfile).toBe(true);
    });
    expect(backend.to('PUT', '/users/profile')).toEqual([]);
    expect(onboarding).toMatchObject({ completed: true, motivation: 'admission', weakSubjects: ['Physics'], valeCharacter: 'coach', syncedToProfile: true });
    expect(await stored()).toMatchObject({ motivation: 'admission', weakSubjects: ['Physics'], valeCharacter: 'coach', completedAt: '2025-11-02T10:00:00.000Z', account: 'id:7' });
  });

  it("keeps answers for the account they went to: another signing in meanwhile gets none, nor sees them, and the first gets them back", async () => {
    await authService.saveSession({ id: 1, name: 'Ada', token: 't1' });
    await storage.setItem('onboarding_profile', JSON.stringify({ ...EMPTY_ONBOARDING_PROFILE, completed: true, motivation: 'admission', weakSubjects: ['Physics'] }));
    let answerFirst: () => void = () => undefined;
    backend
      .on('GET', '/users/profile', profileByToken({ 'Bearer t1': { id: 1, name: 'Ada' }, 'Bearer t2': { id: 2, name: 'Bola' }, 'Bearer t3': { id: 1, name: 'Ada' } }))
      .on('POST', '/auth/login', { json: { accessToken: 't2', user: { id: 2, name: 'Bola' } } }, { json: { accessToken: 't3', user: { id: 1, name: 'Ada' } } })
      .on(
        'PUT',
        '/users/profile',
        () =>
          new Promise((resolve) => {
            answerFirst = () => {
              resolve({ json: {} });
            };
          }),
        { json: {} },
      );
    await mount();
    expect(backend.to('PUT', '/users/profile')).toHaveLength(1);
    await act(async () => {
      await auth.logout();
      await auth.login('bola@example.ng', 'pw');
      await flushIo();
    });
    await act(async () => {
      answerFirst();
      await flushIo();
    });
    expect(backend.to('PUT', '/users/profile')).toHaveLength(1);
    expect(onboarding).toMatchObject({ completed: true, motivation: null, weakSubjects: [], syncedToProfile: false });

    await act(async () => {
      await auth.logout();
      await auth.login('ada@example.ng', 'pw');
      await flushIo();
    });
    await act(() => flushIo());
    const puts = backend.to('PUT', '/users/profile');
    expect(puts.map((put) => put.headers.Authorization)).toEqual(['Bearer t1', 'Bearer t3']);
    expect(puts[1]?.body).toMatchObject({ studyMotivation: 'admission' });
    expect(onboarding).toMatchObject({ motivation: 'admission', weakSubjects: ['Physics'], syncedToProfile: true });
  });

  it('sends a profile completed while signed in once, and marks it synced', async () => {
    await authService.saveSession({ name: 'Ada', token: 't1' });
    backend.on('GET', '/users/profile', { json: { name: 'Ada' } }).on('PUT', '/users/profile', { json: {} });
    await mount();
    await act(async () => {
      await onboarding.completeOnboarding(CHOICES);
      await flushIo();
    });
    expect(backend.to('PUT', '/users/profile')).toHaveLength(1);
    expect(onboarding.syncedToProfile).toBe(true);
    expect(await stored()).toMatchObject({ syncedToProfile: true });
  });

  it('syncs a stored unsynced profile at start-up, and does not retry a failure on a timer', async () => {
    await authService.saveSession({ name: 'Ada', token: 't1' });
    await storage.setItem('onboarding_profile', JSON.stringify({ ...EMPTY_ONBOARDING_PROFILE, completed: true, motivation: 'scores' }));
    backend.on('GET', '/users/profile', { json: { name: 'Ada' } }).on('PUT', '/users/profile', { networkError: 'Failed to fetch' });
    // Any timer the failed sync leaves behind is a fake one, so an hour passes at once.
    useFakeClock();
    try {
      render(
        <AuthProvider>
          <OnboardingProvider>
            <Probe />
          </OnboardingProvider>
        </AuthProvider>,
      );
      await act(() => flushIo());
      expect(auth.loading || onboarding.loading).toBe(false);
      await waitUntil(() => {
        expect(backend.to('PUT', '/users/profile')).toHaveLength(1);
      });
      await act(() => advance(HOUR, HOUR / 60));
      expect(backend.to('PUT', '/users/profile')).toHaveLength(1);
      expect(onboarding).toMatchObject({ completed: true, motivation: 'scores', syncedToProfile: false });
    } finally {
      vi.useRealTimers();
    }
  });

  it('gives the empty profile and a harmless action outside the provider', async () => {
    let outside: OnboardingContextValue | undefined;
    function Lone() {
      const value = useOnboarding();
      useEffect(() => {
        outside = value;
      });
      return null;
    }
    render(<Lone />);
    expect(outside).toMatchObject(EMPTY_ONBOARDING_PROFILE);
    expect(await outside?.completeOnboarding(CHOICES)).toEqual(EMPTY_ONBOARDING_PROFILE);
    expect(await storage.getItem('onboarding_profile')).toBeNull();
  });
});
