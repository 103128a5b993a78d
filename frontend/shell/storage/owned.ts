// A student's study data kept on the device is theirs alone: each account's under a key of its
// own, and the guest's (nobody signed in) apart. Students who share a computer never see each
// other's, and another's stays untouched until they are back.
import { accountOf, authService } from '../session/authService';
import { type KeyValueStore, storage, updateItem } from './storage';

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
export async function claimedKey(base: string, owner: Owner, store: KeyValueStore = storage): Promise<string> {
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
