import { beforeEach, describe, expect, it, vi } from 'vitest';
import { authService } from '../session/authService';
import { EMPTY_ONBOARDING_PROFILE, mergeWithAccount, onboardingService, profileFromStored } from './onboardingService';
import { storage } from './storage';
import { failStorage, resetLocalState } from '../testing/localState';
import { scriptedFetch, type ScriptedFetch, type ScriptedReply } from '../testing/scriptedFetch';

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

describe('merging with the account', () => {
  const NOW = '2026-03-01T08:00:00.000Z';
  const ACCOUNT = { studyMotivation: 'admission', weakSubjects: ['Physics'], valeCharacter: 'coach', onboardingCompletedAt: '2025-11-02T10:00:00.000Z' };
  const KEPT = { motivation: 'admission', weakSubjects: ['Physics'], valeCharacter: 'coach', completedAt: '2025-11-02T10:00:00.000Z' };

  it.each<[string, object, object, object, object]>([
    ['a skipped onboarding sends nothing and keeps every answer of the account', { motivation: null, weakSubjects: [], valeCharacter: null, completedAt: NOW }, ACCOUNT, {}, KEPT],
    [
      'answers given on the device replace the account\'s, the others stay',
      { motivation: 'scores', weakSubjects: [], valeCharacter: null, completedAt: NOW },
      ACCOUNT,
      { studyMotivation: 'scores' },
      { ...KEPT, motivation: 'scores' },
    ],
    [
      'a full onboarding is sent whole, without the time the account already has',
      { motivation: 'scores', weakSubjects: ['Chemistry'], valeCharacter: 'calm', completedAt: NOW },
      ACCOUNT,
      { studyMotivation: 'scores', weakSubjects: ['Chemistry'], valeCharacter: 'calm' },
      { motivation: 'scores', weakSubjects: ['Chemistry'], valeCharacter: 'calm', completedAt: '2025-11-02T10:00:00.000Z' },
    ],
    [
      'a new account gets the answers and the completion time, the present one when none is given',
      { motivation: 'admission', weakSubjects: ['Physics'], valeCharacter: null },
      { name: 'Ada', studyMotivation: null, weakSubjects: [] },
      { studyMotivation: 'admission', weakSubjects: ['Physics'], onboardingCompletedAt: NOW },
      { motivation: 'admission', weakSubjects: ['Physics'], valeCharacter: null, completedAt: NOW },
    ],
  ])('%s', (_case, device, account, body, merged) => {
    expect(mergeWithAccount(device, account as Record<string, unknown>, NOW)).toEqual({ body, merged });
  });
});

describe('syncing to the server profile', () => {
  const signIn = () => authService.saveSession({ id: 7, name: 'Ada', token: 't1' });

  it("reads the account first and puts only the device's answers, answering the merged ones", async () => {
    await signIn();
    backend
      .on('GET', '/users/profile', { json: { user: { id: 7, studyMotivation: 'admission', weakSubjects: ['Physics'], valeCharacter: 'coach', onboardingCompletedAt: '2025-11-02T10:00:00.000Z' } } })
      .on('PUT', '/users/profile', { json: {} });
    expect(await onboardingService.syncToProfile({ motivation: null, weakSubjects: ['Chemistry'], valeCharacter: null, completedAt: '2026-01-01T00:00:00.000Z' })).toEqual({
      motivation: 'admission',
      weakSubjects: ['Chemistry'],
      valeCharacter: 'coach',
      completedAt: '2025-11-02T10:00:00.000Z',
    });
    expect(backend.to('PUT', '/users/profile').map((request) => request.body)).toEqual([{ weakSubjects: ['Chemistry'] }]);
  });

  it.each<[string, () => Promise<unknown>, ScriptedReply, number]>([
    ['nobody is signed in', () => Promise.resolve(), { json: {} }, 0],
    ['the account cannot be read', () => authService.saveSession({ id: 7, token: 't1' }), { status: 500, json: {} }, 1],
  ])('answers null, sending nothing, when %s', async (_case, arrange, reply, requests) => {
    await arrange();
    backend.on('GET', '/users/profile', reply).on('PUT', '/users/profile', { json: {} });
    expect(await onboardingService.syncToProfile({ motivation: 'scores' })).toBeNull();
    expect(backend.requests).toHaveLength(requests);
  });

  it('answers null when the put fails', async () => {
    await signIn();
    backend.on('GET', '/users/profile', { json: { id: 7 } }).on('PUT', '/users/profile', { status: 500, json: {} });
    expect(await onboardingService.syncToProfile({ motivation: 'scores' })).toBeNull();
  });
});

describe('entry route', () => {
  const signIn = () => authService.saveSession({ id: 7, name: 'Ada', token: 't1' });

  it.each<[string, object, string, object | null]>([
    [
      'an account with a motivation is taken over without a PUT',
      { user: { studyMotivation: 'confidence', weakSubjects: ['Chemistry'], valeCharacter: 'calm' } },
      'MainTabs',
      { completed: true, motivation: 'confidence', weakSubjects: ['Chemistry'], valeCharacter: 'calm', syncedToProfile: true, account: 'id:7' },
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
