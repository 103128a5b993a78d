import { afterEach, describe, expect, it, vi } from 'vitest';
import { createCredentialStore } from './credentialStore';

afterEach(() => {
  delete window.__MENTORVALE__;
  sessionStorage.clear();
});

function fakeHost(vault: Map<string, string>, { failReads = false } = {}) {
  const invoke = vi.fn((command: string, args?: Record<string, unknown>) => {
    const name = String(args?.name);
    if (command === 'credential_get') {
      return failReads ? Promise.reject(new Error('No Secret Service is available.')) : Promise.resolve(vault.get(name) ?? null);
    }
    if (command === 'credential_set') vault.set(name, String(args?.value));
    if (command === 'credential_delete') vault.delete(name);
    return Promise.resolve(null);
  });
  window.__MENTORVALE__ = { invoke };
  return invoke;
}

describe('credential store', () => {
  it('uses the host credential commands inside the desktop host and remembers what it read', async () => {
    const vault = new Map([['userToken', 'secret-1']]);
    const invoke = fakeHost(vault);
    const store = createCredentialStore();
    expect(await store.get('userToken')).toBe('secret-1');
    expect(await store.get('userToken')).toBe('secret-1');
    expect(await store.get('refreshToken')).toBeNull();
    await store.set('refreshToken', 'r-2');
    await store.delete('userToken');
    expect(invoke.mock.calls).toEqual([
      ['credential_get', { name: 'userToken' }],
      ['credential_get', { name: 'refreshToken' }],
      ['credential_set', { name: 'refreshToken', value: 'r-2' }],
      ['credential_delete', { name: 'userToken' }],
    ]);
    expect([...vault]).toEqual([['refreshToken', 'r-2']]);
    expect(sessionStorage.length).toBe(0);
  });

  it('passes on a host without a Secret Service as a failed read, and tries again next time', async () => {
    const vault = new Map([['userToken', 'secret-1']]);
    const invoke = fakeHost(vault, { failReads: true });
    const store = createCredentialStore();
    await expect(store.get('userToken')).rejects.toThrow('No Secret Service is available.');
    await expect(store.get('userToken')).rejects.toThrow();
    expect(invoke).toHaveBeenCalledTimes(2);
  });

  it('keeps a token written during a slow read', async () => {
    let answer: (value: string) => void = () => undefined;
    window.__MENTORVALE__ = {
      invoke: (command) => (command === 'credential_get' ? new Promise((resolve) => (answer = resolve)) : Promise.resolve(null)),
    };
    const store = createCredentialStore();
    const reading = store.get('userToken');
    await store.set('userToken', 'new');
    answer('old');
    expect(await reading).toBe('new');
    expect(await store.get('userToken')).toBe('new');
  });

  it('keeps tokens in this tab only in a plain browser', async () => {
    await createCredentialStore().set('userToken', 'tab-token');
    // A reload: a new store reads what the tab kept.
    expect(await createCredentialStore().get('userToken')).toBe('tab-token');
    expect(localStorage.length).toBe(0);
    await createCredentialStore().delete('userToken');
    expect(await createCredentialStore().get('userToken')).toBeNull();
  });
});
