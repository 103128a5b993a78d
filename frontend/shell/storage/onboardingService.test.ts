import { beforeEach, describe, expect, it, vi } from 'vitest';
import { authService } from '../session/authService';
import { EMPTY_ONBOARDING_PROFILE, onboardingService, profileFromStored } from './onboardingService';
import { storage } from './storage';
import { failStorage, resetLocalState } from '../testing/localState';
import { scriptedFetch, type ScriptedFetch } from '../testing/scriptedFetch';

let backend: ScriptedFetch;
let warn: ReturnType<typeof vi.spyOn>;
const ROUTES = new Set(['MainTabs', 'Onboarding']);
const storedProfile = async () => JSON.parse((await storage.getItem('onboarding_profile')) ?? 'null') as unknown;

beforeEach(async () => {
  await resetLocalState();
  backend = scriptedFetch();
  vi.stubGlobal('fetch', backend.fetch);
  warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
});

describe('loading the stored profile', () => {
  it.each<[string, unknown, object]>([
    ['nothing stored', null, EMPTY_ONBOARDING_PROFILE],
    ['an older record without weak subjects', { completed: true, motivation: 'scores' }, { ...EMPTY_ONBOARDING_PROFILE, completed: true, motivation: 'scores' }],
    ['a malformed list', { weakSubjects: 'Physics', valeCharacter: 'calm' }, { ...EMPTY_ONBOARDING_PROFILE, valeCharacter: 'calm' }],
    ['a list with stray values', { weakSubjects: ['Physics', 3, null] }, { ...EMPTY_ONBOARDING_PROFILE, weakSubjects: ['Physics'] }],
    ['a value that is not a record', [1], EMPTY_ONBOARDING_PROFILE],
  ])('%s', (_name, stored, expected) => {
    expect(profileFromStored(stored)).toEqual(expected);
  });

  it('reads malformed text and a failing store as the empty profile, with a log line', async () => {
    await storage.setItem('onboarding_profile', '{"completed":tru');
    expect(await onboardingService.load()).toEqual(EMPTY_ONBOARDING_PROFILE);
    failStorage('getItem');
    expect(await onboardingService.load()).toEqual(EMPTY_ONBOARDING_PROFILE);
    expect(warn).toHaveBeenCalledWith('[onboarding] Could not read saved profile:', 'disk says no (getItem)');
  });

  it('reports a failed save as false', async () => {
    failStorage('setItem');
    expect(await onboardingService.save({ ...EMPTY_ONBOARDING_PROFILE, completed: true })).toBe(false);
    expect(warn).toHaveBeenCalledWith('[onboarding] Could not save profile:', expect.any(Error));
  });
});

describe('syncing to the server profile', () => {
  it('sends the answers, leaving out an unset voice, and the present time when none is given', async () => {
    vi.useFakeTimers({ toFake: ['Date'], now: Date.UTC(2026, 2, 1, 8) });
    backend.on('PUT', '/users/profile', { json: {} });
    expect(await onboardingService.syncToProfile({ motivation: 'admission', weakSubjects: ['Physics'], valeCharacter: null })).toBe(true);
    await onboardingService.syncToProfile({ motivation: null, weakSubjects: [], valeCharacter: 'calm', completedAt: '2026-01-01T00:00:00.000Z' });
    vi.useRealTimers();
    expect(backend.requests.map((request) => request.body)).toEqual([
      { studyMotivation: 'admission', weakSubjects: ['Physics'], onboardingCompletedAt: '2026-03-01T08:00:00.000Z' },
      { studyMotivation: null, weakSubjects: [], valeCharacter: 'calm', onboardingCompletedAt: '2026-01-01T00:00:00.000Z' },
    ]);
  });

  it('answers false on any failure', async () => {
    backend.on('PUT', '/users/profile', { status: 500, json: {} });
    expect(await onboardingService.syncToProfile({ motivation: 'scores' })).toBe(false);
  });
});

describe('entry route', () => {
  const signIn = () => authService.saveSession({ name: 'Ada', token: 't1' });

  it.each<[string, object, string, object | null]>([
    [
      'an account with a motivation is taken over without a PUT',
      { user: { studyMotivation: 'confidence', weakSubjects: ['Chemistry'], valeCharacter: 'calm' } },
      'MainTabs',
      { completed: true, motivation: 'confidence', weakSubjects: ['Chemistry'], valeCharacter: 'calm', syncedToProfile: true },
    ],
    [
      'an account with only a completion time',
      { onboardingCompletedAt: '2025-11-02T10:00:00.000Z' },
      'MainTabs',
      { completed: true, completedAt: '2025-11-02T10:00:00.000Z', motivation: null, weakSubjects: [], valeCharacter: null, syncedToProfile: true },
    ],
    ['an account with none of the answers', { name: 'Ada', weakSubjects: [] }, 'Onboarding', null],
  ])('%s', async (_name, reply, route, stored) => {
    await signIn();
    backend.on('GET', '/users/profile', { json: reply });
    expect(await onboardingService.resolveEntryRoute(ROUTES)).toBe(route);
    if (stored) expect(await storedProfile()).toMatchObject(stored);
    else expect(await storedProfile()).toBeNull();
    expect(backend.to('PUT', '/users/profile')).toEqual([]);
  });

  it('skips the backend when onboarding is done on this device, and without a session', async () => {
    expect(await onboardingService.resolveEntryRoute(ROUTES)).toBe('Onboarding');
    await storage.setItem('onboarding_profile', JSON.stringify({ completed: true }));
    expect(await onboardingService.needsOnboarding()).toBe(false);
    expect(backend.requests).toEqual([]);
  });

  it('counts a failed profile read as onboarding due', async () => {
    await signIn();
    backend.on('GET', '/users/profile', { networkError: 'Failed to fetch' });
    expect(await onboardingService.needsOnboarding()).toBe(true);
  });

  it('answers MainTabs while no onboarding screen is registered', async () => {
    expect(await onboardingService.resolveEntryRoute(new Set(['MainTabs']))).toBe('MainTabs');
  });
});
