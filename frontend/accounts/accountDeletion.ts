// Deleting the signed-in account, the same way from every screen that offers it.
import type { Navigation } from '../shell/navigation/StackNavigator';
import type { AuthContextValue } from '../shell/session/AuthContext';
import { accountOf, authService, type UserSession } from '../shell/session/authService';
import { forgetOwner } from '../shell/storage/owned';
import { showToast } from '../shell/toast';
import { profileService } from './profileService';

export interface DeletionTexts {
  failureTitle: string;
  /** The failure's second line, from the error. */
  failureText: (error: unknown) => string;
  successTitle: string;
  successText?: string;
}

export interface DeleteAccountOptions {
  auth: Pick<AuthContextValue, 'logout'>;
  navigation: Pick<Navigation, 'reset'>;
  texts: DeletionTexts;
  /** The calling screen's name, for the console. */
  caller: string;
}

/**
 * Ends the session on this device. When the context's sign-out fails part-way (the Google
 * sign-out, say), the stored session and tokens are removed directly, so none is left behind.
 */
export async function endLocalSession(auth: Pick<AuthContextValue, 'logout'>, caller: string): Promise<void> {
  try {
    await auth.logout();
  } catch (error) {
    console.warn(`[${caller}] Could not clear the local session:`, error);
    await authService.logout();
  }
}

/**
 * What the device keeps of an account that is gone: its own values and the address the sign-in
 * form offers. What the computer keeps for everyone stays.
 */
async function forgetAccount(session: UserSession | null, caller: string): Promise<void> {
  const account = accountOf(session);
  const results = await Promise.allSettled([authService.forgetSavedEmail(session?.email), account === null ? Promise.resolve() : forgetOwner(account)]);
  for (const result of results) {
    if (result.status === 'rejected') console.warn(`[${caller}] Could not clear the account's data on this device:`, result.reason);
  }
}

/**
 * Deletes the account on the backend, then signs out, forgets what the device kept of it and
 * leaves for Welcome. A failed request keeps the student signed in; once the account is gone the
 * student is told so, whatever happens to the local clean-up. Answers whether it was deleted.
 */
export async function deleteAccount({ auth, navigation, texts, caller }: DeleteAccountOptions): Promise<boolean> {
  const session = await authService.getSession().catch(() => null);
  try {
    await profileService.deleteAccount();
  } catch (error) {
    console.warn(`[${caller}] Deletion failed:`, error);
    showToast({ type: 'error', text1: texts.failureTitle, text2: texts.failureText(error) });
    return false;
  }
  await endLocalSession(auth, caller);
  await forgetAccount(session, caller);
  showToast({ type: 'success', text1: texts.successTitle, ...(texts.successText === undefined ? {} : { text2: texts.successText }) });
  navigation.reset([{ name: 'Welcome' }]);
  return true;
}
