// Signs a new student up and out through the front end's own services, against the real stand-in
// backend started here, checking what is stored on the device at every step.
import { act, cleanup, render, waitFor } from '@testing-library/react';
import { createElement, useEffect } from 'react';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { STEP_MS } from '../budget.mjs';
import { startBackend } from './support.mjs';

let backend;
let shell;

async function plainStore() {
  const pairs = await shell.storage.multiGet(await shell.storage.getAllKeys());
  return Object.fromEntries(pairs.filter(([, value]) => value !== null));
}

async function tokens() {
  return [await shell.credentialStore.get('userToken'), await shell.credentialStore.get('refreshToken')];
}

/** Nothing in the plain store may hold either token. */
async function expectNoTokenInPlainStore() {
  const plain = JSON.stringify(await plainStore());
  for (const token of await tokens()) {
    if (token) expect(plain).not.toContain(token);
  }
}

beforeAll(async () => {
  // The front end reads its backend address when its modules load, so they load after the start.
  backend = await startBackend('contract');
  process.env.MV_BASE_URL = backend.url;
  const [config, auth, authService, onboarding, activity, presence, storage, credentials, visibility] = await Promise.all([
    import('../../frontend/shell/session/config.ts'),
    import('../../frontend/shell/session/AuthContext.tsx'),
    import('../../frontend/shell/session/authService.ts'),
    import('../../frontend/shell/storage/onboardingService.ts'),
    import('../../frontend/shell/storage/activityTracker.ts'),
    import('../../frontend/shell/session/presence.ts'),
    import('../../frontend/shell/storage/storage.ts'),
    import('../../frontend/shell/session/credentialStore.ts'),
    import('../../frontend/shell/testing/visibility.ts'),
  ]);
  const { apiClient } = await import('../../frontend/shell/session/apiClient.ts');
  shell = { ...config, ...auth, ...authService, ...onboarding, ...activity, ...presence, ...storage, ...credentials, ...visibility, apiClient };
});

afterAll(async () => {
  cleanup();
  await backend?.stop();
});

describe('a student on a new device', () => {
  const email = `contract.${Date.now()}@example.ng`;
  const password = 'study-hard-2026';
  let context;

  function Probe() {
    const value = shell.useAuth();
    useEffect(() => {
      context = value;
    });
    return null;
  }

  it('talks to the backend started here, through the base-address build setting', () => {
    expect(shell.BASE_URL).toBe(process.env.MV_BASE_URL);
  });

  it('signs up, verifies the mailed code and is signed in with the tokens kept apart', async () => {
    render(createElement(shell.AuthProvider, null, createElement(Probe)));
    await waitFor(() => expect(context?.loading).toBe(false), { timeout: STEP_MS });
    expect(context.user).toBeNull();

    const registered = await shell.authService.register(' Chidi Okafor ', email.toUpperCase(), password);
    expect(registered.status).toBe(201);
    expect(Object.keys(await plainStore())).toEqual(['device_id']);

    const { data } = await shell.authService.verify(email, await backend.codeFor(email));
    await act(async () => {
      await context.completeVerification(data);
    });
    expect(context.user).toMatchObject({ email, name: 'Chidi Okafor' });
    const [access, refresh] = await tokens();
    expect(access).toBeTruthy();
    expect(refresh).toBeTruthy();
    const plain = await plainStore();
    expect(Object.keys(plain).sort()).toEqual(['device_id', 'savedEmail', 'user']);
    expect(plain.savedEmail).toBe(email);
    expect(JSON.parse(plain.user)).toMatchObject({ email, name: 'Chidi Okafor' });
    await expectNoTokenInPlainStore();
    // In a plain browser the tokens live in this tab's sessionStorage only.
    expect(Object.values(sessionStorage)).toEqual(expect.arrayContaining([access, refresh]));
  });

  it('refreshes the profile with the stored token', async () => {
    let profile;
    await act(async () => {
      profile = await context.refreshProfile();
    });
    expect(profile).toMatchObject({ email, isVerified: true });
    expect(context.isOffline).toBe(false);
    await expectNoTokenInPlainStore();
  });

  it('syncs the onboarding answers, which a new device then takes over', async () => {
    const synced = await shell.onboardingService.syncToProfile({ motivation: 'admission', weakSubjects: ['Physics'], valeCharacter: null });
    expect(synced).toMatchObject({ motivation: 'admission', weakSubjects: ['Physics'], valeCharacter: null });
    expect(await shell.onboardingService.resolveEntryRoute(new Set(['Onboarding', 'MainTabs']))).toBe('MainTabs');
    expect(JSON.parse((await plainStore()).onboarding_profile)).toMatchObject({
      completed: true,
      motivation: 'admission',
      weakSubjects: ['Physics'],
      syncedToProfile: true,
    });
  });

  it("merges a skipped onboarding on another device into the account's answers, wiping none of them", async () => {
    const before = (await shell.apiClient.get('/users/profile')).data;
    const merged = await shell.onboardingService.syncToProfile({ motivation: null, weakSubjects: [], valeCharacter: null, completedAt: '2030-01-01T00:00:00.000Z' });
    expect(merged).toEqual({ motivation: 'admission', weakSubjects: ['Physics'], valeCharacter: null, completedAt: before.onboardingCompletedAt });
    await shell.onboardingService.syncToProfile({ motivation: null, weakSubjects: [], valeCharacter: 'coach' });
    expect((await shell.apiClient.get('/users/profile')).data).toMatchObject({
      studyMotivation: 'admission',
      weakSubjects: ['Physics'],
      valeCharacter: 'coach',
      onboardingCompletedAt: before.onboardingCompletedAt,
    });
  });

  it('sends its activity queue and empties it', async () => {
    const tracker = shell.createActivityTracker();
    await tracker.trackActivity({ kind: 'pdf', itemId: 12, title: 'Waves and optics', seconds: 95, position: 4, total: 30, progress: 0.14, url: 'https://files.example.ng/waves.pdf' });
    expect(JSON.parse((await plainStore())['activity.queue'])).toHaveLength(1);
    await tracker.flushActivity();
    expect(JSON.parse((await plainStore())['activity.queue'])).toEqual([]);
  });

  it('sends a presence beat and hears the online count', async () => {
    const presence = shell.createPresenceHub({ visibility: shell.manualVisibility(true) });
    const counts = [];
    presence.onOnline((count) => counts.push(count));
    presence.startPresence();
    try {
      await waitFor(() => expect(counts.length).toBeGreaterThan(0), { timeout: STEP_MS });
    } finally {
      presence.stopPresence();
    }
    expect(counts[0]).toBeGreaterThanOrEqual(1);
  });

  it('signs out, keeping the device id, the saved address and the study data', async () => {
    await act(async () => {
      await context.logout();
    });
    expect(context.user).toBeNull();
    expect(await tokens()).toEqual([null, null]);
    expect(sessionStorage.length).toBe(0);
    const plain = await plainStore();
    expect(Object.keys(plain).sort()).toEqual(['activity.queue', 'device_id', 'onboarding_profile', 'savedEmail']);
  });

  it('keeps guest mode and the backend message on a wrong password', async () => {
    await act(async () => {
      await context.startGuestMode();
    });
    let failure;
    await act(async () => {
      failure = await context.login(email, 'not-the-password').catch((error) => error);
    });
    expect(failure).toMatchObject({ status: 401, message: 'Invalid email or password.' });
    expect(context.isGuest).toBe(true);
    expect((await plainStore()).mentorvale_guest_mode).toBe('true');
  });
});
