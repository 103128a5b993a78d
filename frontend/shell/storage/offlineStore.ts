import { parseJson } from '../json';
import { claimedKey, type Owner, ownedKey } from './owned';
import { storage } from './storage';

/** Each file is one key-value entry under this prefix and its relative name ("packs/12.json"). */
export const OFFLINE_FILE_PREFIX = 'offline.file.';

const key = (name: string) => OFFLINE_FILE_PREFIX + name;

/**
 * Named JSON files for the offline features. The desktop page keeps no picture files: callers go
 * on using the pictures' remote addresses.
 */
export const offlineStore = {
  /** The parsed file; null when it is missing, empty, unreadable or not JSON. */
  async readJSON(name: string): Promise<unknown> {
    try {
      return parseJson(await storage.getItem(key(name))) ?? null;
    } catch {
      return null;
    }
  },

  /**
   * Stores the value as JSON text and answers the text's length. A value without a JSON form (a
   * cycle, a BigInt, undefined, a function) rejects with a TypeError before anything is written, so
   * the old file stays; a storage failure also reaches the caller.
   */
  async writeJSON(name: string, value: unknown): Promise<number> {
    // JSON.stringify throws on a cycle or a BigInt but answers undefined for undefined or a function,
    // which the store would keep in place of the old file.
    const text: unknown = JSON.stringify(value);
    if (typeof text !== 'string') throw new TypeError(`[offlineStore] ${name} has no JSON form`);
    await storage.setItem(key(name), text);
    return text.length;
  },

  /**
   * The name of the owner's own copy of a file, once it holds the copy kept before files had owners
   * (see `claimedKey`).
   */
  async ownedName(name: string, owner: Owner): Promise<string> {
    await claimedKey(key(name), owner);
    return ownedKey(name, owner);
  },

  async remove(name: string): Promise<void> {
    try {
      await storage.removeItem(key(name));
    } catch {
      // A file left behind is harmless; the next write replaces it.
    }
  },

  /** The local copy's reference, or null when no copy is made: always null here. */
  saveImage: (() => Promise.resolve(null)) as (remoteUrl: string, localName: string) => Promise<string | null>,

  /** Removes stored pictures; with none stored there is nothing to do. */
  removeImages: (() => Promise.resolve()) as (localNames: readonly string[]) => Promise<void>,
};

export default offlineStore;
