// A student's study data kept on the device is theirs alone: each account's under a key of its
// own, and the guest's (nobody signed in) apart. Students who share a computer never see each
// other's, and another's stays untouched until they are back.
import { accountOf, authService } from '../session/authService';
import { type ItemStore, type KeyValueStore, storage, updateItem } from './storage';

/** An account, or null for the guest. */
export type Owner = string | null;

/** The account of the stored session, or null when there is none; an unreadable session is nobody's. */
export async function signedInAccount(): Promise<Owner> {
  try {
    return accountOf(await authService.getSession());
  } catch {
    return null;
  }
}

/** Where one owner's value of `base` is kept. */
export function ownedKey(base: string, owner: Owner): string {
  return owner === null ? `${base}.guest` : `${base}.account.${owner}`;
}

/**
 * The owner's key for `base`, once it holds what was kept under `base` itself before values had
 * owners: the first account to read it takes it, so a computer with one student upgrades losing
 * nothing. The guest never takes it (whoever sits at the computer is the guest), and a value the
 * account already has wins over it. Fails when the store does, leaving the old value where it is.
 */
export async function claimedKey(base: string, owner: Owner, store: ItemStore = storage): Promise<string> {
  const key = ownedKey(base, owner);
  if (owner === null || (await store.getItem(base)) === null) return key;
  await updateItem(
    base,
    async (unowned) => {
      // Copied before it is removed: a failure between the two keeps it for the next reader.
      if (unowned !== null) await updateItem(key, (own) => own ?? unowned, store);
      return null;
    },
    store,
  );
  return key;
}

/** A store whose keys are base keys, each read and written under its owner's own key. */
export type OwnedStore = ItemStore;

/**
 * What one owner keeps, as a store of base keys: `owner` is fixed, or asked at every call (whoever
 * is signed in then). Each key is claimed from before values had owners (see `claimedKey`).
 */
export function ownedStore(owner: Owner | (() => Promise<Owner>), store: ItemStore = storage): OwnedStore {
  const keyOf = async (base: string) => claimedKey(base, typeof owner === 'function' ? await owner() : owner, store);
  return {
    getItem: async (base) => store.getItem(await keyOf(base)),
    setItem: async (base, value) => {
      await store.setItem(await keyOf(base), value);
    },
    removeItem: async (base) => {
      await store.removeItem(await keyOf(base));
    },
  };
}

/** The signed-in student's own values (the guest's with nobody signed in), whoever that is at each call. */
export const signedInStore: OwnedStore = ownedStore(signedInAccount);

/** Removes every value the account keeps under a key of its own (its account is gone). */
export async function forgetOwner(account: string, store: KeyValueStore = storage): Promise<void> {
  const suffix = ownedKey('', account);
  const keys = (await store.getAllKeys()).filter((key) => key.endsWith(suffix));
  if (keys.length > 0) await store.multiRemove(keys);
}
