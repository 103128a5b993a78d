import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { USER_KEY } from '../shell/session/authService';
import { credentialStore } from '../shell/session/credentialStore';
import { storage } from '../shell/storage/storage';
import { resetLocalState } from '../shell/testing/localState';
import { type ScriptedFetch, scriptedFetch } from '../shell/testing/scriptedFetch';
import { profileService } from './profileService';

let backend: ScriptedFetch;

beforeEach(async () => {
  await resetLocalState();
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  await credentialStore.set('userToken', 'o'.repeat(64));
  backend = scriptedFetch();
  vi.stubGlobal('fetch', backend.fetch);
});

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe('profileService.load', () => {
  it('keeps tokens that the profile reply rotates, so the next request still has a session', async () => {
    backend.on('GET', '/users/profile', { json: { name: 'Ada', email: 'ada@example.com', phone: null, session: { accessToken: 'n'.repeat(64), refreshToken: 'new-refresh' } } });
    expect(await profileService.load()).toEqual({ name: 'Ada', email: 'ada@example.com', phone: '' });
    expect(await credentialStore.get('userToken')).toBe('n'.repeat(64));
    expect(await credentialStore.get('refreshToken')).toBe('new-refresh');
  });

  it('falls back to the cached session, and to nothing when there is none', async () => {
    backend.on('GET', '/users/profile', { networkError: '' });
    await storage.setItem(USER_KEY, JSON.stringify({ user: { name: 'Ada', email: 'ada@example.com', phone: '0803' } }));
    expect(await profileService.load()).toEqual({ name: 'Ada', email: 'ada@example.com', phone: '0803' });
    await storage.removeItem(USER_KEY);
    expect(await profileService.load()).toBeNull();
  });
});
