import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { authService } from '../session/authService';
import { failStorage, resetLocalState } from '../testing/localState';
import { claimedKey, forgetOwner, ownedKey, ownedStore, signedInAccount, signedInStore } from './owned';
import { storage } from './storage';

beforeEach(async () => {
  await resetLocalState();
});
afterEach(() => {
  vi.restoreAllMocks();
});

describe('claimedKey', () => {
  it('moves the value without an owner to the first account that asks, once, even when two ask at once', async () => {
    await storage.setItem('notes', 'old');
    const keys = await Promise.all([claimedKey('notes', 'ada'), claimedKey('notes', 'ada'), claimedKey('notes', 'bola')]);
    expect(keys).toEqual(['notes.account.ada', 'notes.account.ada', 'notes.account.bola']);
    expect(await storage.multiGet(['notes', 'notes.account.ada', 'notes.account.bola'])).toEqual([
      ['notes', null],
      ['notes.account.ada', 'old'],
      ['notes.account.bola', null],
    ]);
  });

  it('leaves it for an account when the guest asks, and drops it under an account that has its own', async () => {
    await storage.setItem('notes', 'old');
    expect(await claimedKey('notes', null)).toBe('notes.guest');
    expect(await storage.getItem('notes')).toBe('old');
    await storage.setItem('notes.account.ada', 'mine');
    await claimedKey('notes', 'ada');
    expect(await storage.multiGet(['notes', 'notes.account.ada'])).toEqual([
      ['notes', null],
      ['notes.account.ada', 'mine'],
    ]);
  });

  it('keeps the value where it is when it cannot be copied', async () => {
    await storage.setItem('notes', 'old');
    failStorage('setItem');
    await expect(claimedKey('notes', 'ada')).rejects.toThrow();
    vi.restoreAllMocks();
    expect(await storage.getItem('notes')).toBe('old');
    await claimedKey('notes', 'ada');
    expect(await storage.getItem(ownedKey('notes', 'ada'))).toBe('old');
  });
});

describe('signedInAccount', () => {
  it.each([
    ['an account id', { id: 7, token: 't' }, '7'],
    ['an e-mail address without an id', { email: ' Ada@Example.ng ', token: 't' }, 'ada@example.ng'],
    ['no session', null, null],
  ])('gives %s', async (_case, session, account) => {
    if (session) await authService.saveSession(session);
    expect(await signedInAccount()).toBe(account);
  });
});

describe('ownedStore', () => {
  it("reads and writes the signed-in student's own value, the one kept before values had owners going to the first account", async () => {
    await storage.setItem('notes', 'old');
    expect(await signedInStore.getItem('notes')).toBeNull();
    await authService.saveSession({ id: 1, token: 't1' });
    expect(await signedInStore.getItem('notes')).toBe('old');
    await signedInStore.setItem('notes', 'ada');
    await authService.saveSession({ id: 2, token: 't2' });
    expect(await signedInStore.getItem('notes')).toBeNull();
    await signedInStore.setItem('notes', 'bola');
    await authService.logout();
    await signedInStore.setItem('notes', 'guest');
    expect(await storage.multiGet(['notes', 'notes.account.1', 'notes.account.2', 'notes.guest'])).toEqual([
      ['notes', null],
      ['notes.account.1', 'ada'],
      ['notes.account.2', 'bola'],
      ['notes.guest', 'guest'],
    ]);
  });

  it('keeps to the owner it was made for, whoever signs in meanwhile', async () => {
    const ada = ownedStore('1');
    await authService.saveSession({ id: 2, token: 't2' });
    await ada.setItem('notes', 'ada');
    await ada.removeItem('other');
    expect(await storage.getItem('notes.account.1')).toBe('ada');
    expect(await signedInStore.getItem('notes')).toBeNull();
  });
});

describe('forgetOwner', () => {
  it("removes the account's own values and nobody else's", async () => {
    await storage.multiSet([
      ['notes.account.1', 'a'],
      ['flags.account.1', 'b'],
      ['notes.account.11', 'c'],
      ['notes.guest', 'd'],
      ['notes', 'e'],
    ]);
    await forgetOwner('1');
    expect((await storage.getAllKeys()).sort()).toEqual(['notes', 'notes.account.11', 'notes.guest']);
  });
});
