import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { authService, signedIn } from './authService';
import { credentialStore } from './credentialStore';
import { storage } from '../storage/storage';
import { failStorage, resetLocalState, storedEntries } from '../testing/localState';
import { scriptedFetch, type ScriptedFetch } from '../testing/scriptedFetch';

let backend: ScriptedFetch;
let warn: ReturnType<typeof vi.spyOn>;

beforeEach(async () => {
  await resetLocalState();
  backend = scriptedFetch();
  vi.stubGlobal('fetch', backend.fetch);
  warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
});

const tokens = async () => [await credentialStore.get('userToken'), await credentialStore.get('refreshToken')];

describe('account calls', () => {
  it('sends trimmed, lower-cased e-mail addresses and trimmed codes', async () => {
    for (const path of ['/auth/register', '/auth/verify', '/auth/request-otp', '/auth/login', '/auth/forgot-password', '/auth/reset-password']) {
      backend.on('POST', path, { json: {} });
    }
    await authService.register('  Ada Obi ', ' Ada@Example.NG ', ' pass word ', 'REF1');
    await authService.verify('ADA@example.ng', ' 123456 ');
    await authService.resendOTP(' ada@example.ng');
    await authService.login('Ada@Example.ng ', 'pw');
    await authService.forgotPassword('ADA@EXAMPLE.NG');
    await authService.resetPassword('ada@example.ng', 654321, 'new-pass');
    expect(backend.requests.map((request) => request.body)).toEqual([
      { name: 'Ada Obi', email: 'ada@example.ng', password: ' pass word ', referralCode: 'REF1' },
      { email: 'ada@example.ng', otp: '123456' },
      { email: 'ada@example.ng' },
      { email: 'ada@example.ng', password: 'pw' },
      { email: 'ada@example.ng' },
      { email: 'ada@example.ng', otp: '654321', newPassword: 'new-pass' },
    ]);
  });

  it('stores the new tokens a password change hands back, and only those it hands back', async () => {
    await authService.saveSession({ name: 'Ada', token: 'old', refreshToken: 'old-r' });
    backend.on('POST', '/auth/change-password', { json: { accessToken: 'new' } }, { json: { ok: true } });
    await authService.changePassword('a', 'b');
    expect(await tokens()).toEqual(['new', 'old-r']);
    await authService.changePassword('b', 'c');
    expect(await tokens()).toEqual(['new', 'old-r']);
    expect(backend.requests[0]?.body).toEqual({ currentPassword: 'a', newPassword: 'b' });
  });
});

describe('the stored session', () => {
  it('keeps the profile in the plain store and the tokens only in the credential store', async () => {
    await storage.setItem('mentorvale_guest_mode', 'true');
    await authService.saveSession({ name: 'Ada', email: 'ada@example.ng', token: 't1', refreshToken: 'r1', accessToken: 't1', session: { accessToken: 't1' } });
    const entries = await storedEntries();
    expect(JSON.parse(entries.user ?? '')).toEqual({ name: 'Ada', email: 'ada@example.ng' });
    expect(entries.savedEmail).toBe('ada@example.ng');
    expect(entries).not.toHaveProperty('mentorvale_guest_mode');
    expect(JSON.stringify(entries)).not.toContain('t1');
    expect(await tokens()).toEqual(['t1', 'r1']);
    expect(await authService.getSession()).toEqual({ name: 'Ada', email: 'ada@example.ng', token: 't1', refreshToken: 'r1' });
  });

  it.each([
    ['no record', null],
    ['a record that does not parse', '{"name":'],
    ['a record that is not an object', '[1,2]'],
  ])('reads %s as no session', async (_name, stored) => {
    if (stored !== null) await storage.setItem('user', stored);
    await credentialStore.set('userToken', 't1');
    expect(await authService.getSession()).toBeNull();
  });

  it('reads a session whose tokens cannot be read as signed out, not as a failure', async () => {
    await authService.saveSession({ name: 'Ada', token: 't1' });
    vi.spyOn(credentialStore, 'get').mockRejectedValue(new Error('No Secret Service is available.'));
    expect(await authService.getSession()).toEqual({ name: 'Ada', token: null, refreshToken: null });
    expect(warn).toHaveBeenCalledWith('[authService] Could not read the stored userToken:', 'No Secret Service is available.');
  });

  it('keeps the access token this run knows when only the other token cannot be read', async () => {
    await authService.saveSession({ name: 'Ada', token: 't1' });
    const get = credentialStore.get.bind(credentialStore);
    vi.spyOn(credentialStore, 'get').mockImplementation((name) => (name === 'refreshToken' ? Promise.reject(new Error('The desktop credential store is locked.')) : get(name)));
    expect(await authService.getSession()).toEqual({ name: 'Ada', token: 't1', refreshToken: null });
  });

  it('merges new fields over the stored session, keeping tokens unless new ones come', async () => {
    await authService.saveSession({ name: 'Ada', email: 'ada@example.ng', token: 't1', refreshToken: 'r1' });
    await authService.mergeSession({ name: 'Ada Obi', user: { name: 'nested' }, token: null });
    expect(await authService.getSession()).toEqual({ name: 'Ada Obi', email: 'ada@example.ng', token: 't1', refreshToken: 'r1' });
    await authService.mergeSession({ refreshToken: 'r2' });
    expect(await tokens()).toEqual(['t1', 'r2']);
    const setItem = vi.spyOn(storage, 'multiSet');
    await authService.mergeSession({});
    await authService.mergeSession(null);
    expect(setItem).not.toHaveBeenCalled();
  });

  it('saves tokens only with an access token, keeping the old refresh token when none is given', async () => {
    await authService.saveTokens('t1', 'r1');
    await authService.saveTokens(null, 'ignored');
    await authService.saveTokens('t2');
    expect(await tokens()).toEqual(['t2', 'r1']);
  });

  it('logs a failed save instead of passing it on', async () => {
    failStorage('multiSet');
    await expect(authService.saveSession({ name: 'Ada', token: 't1' })).resolves.toBeUndefined();
    expect(warn).toHaveBeenCalledWith('[authService] Error saving session:', expect.any(Error));
  });
});

describe('one consistent read of the account and its token', () => {
  const switches: [string, () => Promise<void>, object][] = [
    [
      'to another account',
      async () => {
        await authService.logout();
        await authService.saveSession({ id: 'bola', token: 'bola-token' });
      },
      { account: 'bola', token: 'bola-token' },
    ],
    [
      'to another account and back with a new token',
      async () => {
        await authService.logout();
        await authService.saveSession({ id: 'bola', token: 'bola-token' });
        await authService.logout();
        await authService.saveSession({ id: 'ada', token: 'ada-token-2' });
      },
      { account: 'ada', token: 'ada-token-2' },
    ],
  ];

  it.each(switches)('never pairs one account with the token of another when the session switches %s between the reads', async (_name, change, expected) => {
    await authService.saveSession({ id: 'ada', token: 'ada-token' });
    const get = credentialStore.get.bind(credentialStore);
    let switched = false;
    vi.spyOn(credentialStore, 'get').mockImplementation(async (name) => {
      if (!switched) {
        switched = true;
        await change();
      }
      return get(name);
    });
    expect(await signedIn()).toEqual(expected);
  });

  it('reads the account by its id, else its lower-cased address, and none without a token', async () => {
    await authService.saveSession({ _id: 42, email: 'Ada@Example.ng', token: 't1' });
    expect(await signedIn()).toEqual({ account: '42', token: 't1' });
    await authService.saveSession({ email: ' Ada@Example.ng ', token: 't2' });
    expect(await signedIn()).toEqual({ account: 'ada@example.ng', token: 't2' });
    await authService.logout();
    await authService.saveSession({ id: 'ada' });
    expect(await signedIn()).toBeNull();
  });
});

describe('inside the desktop host', () => {
  afterEach(() => {
    delete window.__MENTORVALE__;
  });

  it('keeps a session for this run when no Secret Service answers; the next start is signed out', async () => {
    const invoke = vi.fn((command: string) =>
      command.startsWith('credential_') ? Promise.reject(new Error('No Secret Service is available.')) : Promise.resolve(null),
    );
    window.__MENTORVALE__ = { invoke };
    await authService.saveSession({ name: 'Ada', email: 'ada@example.ng', token: 't1', refreshToken: 'r1' });
    expect(warn).toHaveBeenCalledWith('[authService] Error saving session:', expect.any(Error));
    expect(invoke).toHaveBeenCalledWith('credential_set', { name: 'userToken', value: 't1' });
    expect(await authService.getSession()).toMatchObject({ name: 'Ada', token: 't1' });
    expect(JSON.stringify(await storedEntries())).not.toContain('t1');

    vi.resetModules();
    const restarted = await import('./authService');
    expect(await restarted.authService.getSession()).toMatchObject({ name: 'Ada', token: null });
  });
});

describe('signing out and guest mode', () => {
  it('removes the session and the tokens, and keeps the saved e-mail address and the device id', async () => {
    await storage.setItem('device_id', 'dev-1');
    await storage.setItem('onboarding_profile', '{}');
    await authService.saveSession({ name: 'Ada', email: 'ada@example.ng', token: 't1', refreshToken: 'r1' });
    await authService.logout();
    expect(await storedEntries()).toEqual({ device_id: 'dev-1', onboarding_profile: '{}', savedEmail: 'ada@example.ng' });
    expect(await tokens()).toEqual([null, null]);
    expect(await authService.getSavedEmail()).toBe('ada@example.ng');
  });

  it('still removes the tokens when the plain store fails', async () => {
    await authService.saveSession({ name: 'Ada', token: 't1', refreshToken: 'r1' });
    failStorage('multiRemove');
    await authService.logout();
    expect(await tokens()).toEqual([null, null]);
    expect(warn).toHaveBeenCalledWith('[authService] Error during logout:', expect.any(Error));
  });

  it('starts guest mode without a session, and treats an unreadable flag as off', async () => {
    await authService.saveSession({ name: 'Ada', token: 't1' });
    await authService.startGuestMode();
    expect(await authService.getGuestMode()).toBe(true);
    expect(await authService.getSession()).toBeNull();
    expect(await tokens()).toEqual([null, null]);
    await authService.exitGuestMode();
    expect(await authService.getGuestMode()).toBe(false);

    failStorage('getItem');
    expect(await authService.getGuestMode()).toBe(false);
    expect(warn).toHaveBeenCalledWith('[authService] Could not read guest mode:', 'disk says no (getItem)');
  });
});
