import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { authService, SAVED_EMAIL_KEY, USER_KEY } from '../shell/session/authService';
import { credentialStore } from '../shell/session/credentialStore';
import { getErrorMessage } from '../shell/session/errorMessage';
import { storage } from '../shell/storage/storage';
import { resetLocalState } from '../shell/testing/localState';
import { type ScriptedFetch, type ScriptedReply, scriptedFetch } from '../shell/testing/scriptedFetch';
import { deleteAccount, type DeletionTexts } from './accountDeletion';

const toast = vi.hoisted(() => ({ showToast: vi.fn() }));
vi.mock('../shell/toast', () => toast);

const TEXTS: DeletionTexts = {
  failureTitle: 'Could not delete account',
  failureText: (error) => getErrorMessage(error, 'Please try again.'),
  successTitle: 'Account deleted',
};

let backend: ScriptedFetch;
const navigation = { reset: vi.fn() };
// The context's sign-out, which clears the stored session as the real one does.
const auth = { logout: vi.fn(() => authService.logout()) };

const run = () => deleteAccount({ auth, navigation, texts: TEXTS, caller: 'Test' });

beforeEach(async () => {
  await resetLocalState();
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  await storage.setItem(USER_KEY, JSON.stringify({ id: 7, name: 'Ada Obi', email: 'ada@example.com' }));
  await credentialStore.set('userToken', 't'.repeat(64));
  backend = scriptedFetch();
  vi.stubGlobal('fetch', backend.fetch);
});

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  vi.clearAllMocks();
});

describe('deleteAccount', () => {
  it.each<[string, boolean]>([
    ['signing out works', false],
    ['signing out fails part-way', true],
  ])('once the account is deleted and %s, the session is gone, the student is told and leaves for Welcome', async (_case, signOutFails) => {
    if (signOutFails) auth.logout.mockRejectedValueOnce(new Error('keyring locked'));
    backend.on('DELETE', '/users/profile', { json: { message: 'Deleted.' } });
    expect(await run()).toBe(true);
    expect(backend.to('DELETE', '/users/profile')).toHaveLength(1);
    expect(await storage.getItem(USER_KEY)).toBeNull();
    expect(await credentialStore.get('userToken')).toBeNull();
    expect(toast.showToast.mock.calls).toEqual([[{ type: 'success', text1: 'Account deleted' }]]);
    expect(navigation.reset).toHaveBeenCalledWith([{ name: 'Welcome' }]);
  });

  it("forgets what the device kept of the account: its address on the sign-in form and its own values, no one else's", async () => {
    const kept = { [SAVED_EMAIL_KEY]: 'Ada@Example.com', 'flagged_questions.account.7': '{}', 'setup.subjects.account.7': '[]', 'setup.subjects.account.17': '[]', 'setup.subjects.guest': '[]', theme: 'dark' };
    await storage.multiSet(Object.entries(kept));
    backend.on('DELETE', '/users/profile', { json: { message: 'Deleted.' } });
    expect(await run()).toBe(true);
    expect((await storage.getAllKeys()).sort()).toEqual(['setup.subjects.account.17', 'setup.subjects.guest', 'theme']);
  });

  it("leaves another account's address on the sign-in form", async () => {
    await storage.setItem(SAVED_EMAIL_KEY, 'bola@example.com');
    backend.on('DELETE', '/users/profile', { json: { message: 'Deleted.' } });
    expect(await run()).toBe(true);
    expect(await storage.getItem(SAVED_EMAIL_KEY)).toBe('bola@example.com');
  });

  it.each<[string, ScriptedReply, string]>([
    ['the backend reason', { status: 500, json: { message: 'The database is busy.' } }, 'The database is busy.'],
    ['the fallback without an answer', { networkError: 'Failed to fetch' }, 'Please try again.'],
  ])('a failed request keeps the student signed in and says %s', async (_case, reply, text) => {
    backend.on('DELETE', '/users/profile', reply);
    expect(await run()).toBe(false);
    expect(toast.showToast.mock.calls).toEqual([[{ type: 'error', text1: 'Could not delete account', text2: text }]]);
    expect(auth.logout).not.toHaveBeenCalled();
    expect(navigation.reset).not.toHaveBeenCalled();
    expect(await credentialStore.get('userToken')).toBe('t'.repeat(64));
    expect(await storage.getItem(USER_KEY)).not.toBeNull();
  });
});
