import 'fake-indexeddb/auto';
import { vi } from 'vitest';
import { credentialStore } from '../session/credentialStore';
import { type KeyValueStore, storage } from '../storage/storage';

/** Empties the key-value store and the tokens, so each test starts on a fresh device. */
export async function resetLocalState(): Promise<void> {
  await storage.multiRemove(await storage.getAllKeys());
  await credentialStore.delete('userToken');
  await credentialStore.delete('refreshToken');
  sessionStorage.clear();
  localStorage.clear();
}

/** Makes the named store operations fail until the test's mocks are restored. */
export function failStorage(...operations: (keyof KeyValueStore)[]): void {
  for (const operation of operations) {
    vi.spyOn(storage, operation).mockRejectedValue(new Error(`disk says no (${operation})`));
  }
}

/** The plain store's whole content, for checks that nothing secret landed there. */
export async function storedEntries(): Promise<Record<string, string>> {
  const pairs = await storage.multiGet(await storage.getAllKeys());
  return Object.fromEntries(pairs.filter((pair): pair is [string, string] => pair[1] !== null));
}
