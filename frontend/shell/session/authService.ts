import { type ApiResponse, apiClient } from './apiClient';
import { credentialStore } from './credentialStore';
import { idText } from '../ids';
import { errorText, isRecord, type JsonRecord, nonEmptyText, parseJson } from '../json';
import { storage } from '../storage/storage';

export const USER_KEY = 'user';
export const SAVED_EMAIL_KEY = 'savedEmail';
export const GUEST_MODE_KEY = 'mentorvale_guest_mode';

/** The backend's user profile as received, with the two tokens. */
export interface UserSession extends JsonRecord {
  token?: string | null;
  refreshToken?: string | null;
  name?: string;
  fullName?: string;
  email?: string;
  phone?: string;
  valeCharacter?: string | null;
  pushOptOut?: boolean;
}

// Fields that hold tokens or whole replies in some answers; none of them goes to the plain store.
const NOT_STORED = ['token', 'refreshToken', 'accessToken', 'session', 'user'];

function profileOnly(session: JsonRecord): JsonRecord {
  return Object.fromEntries(Object.entries(session).filter(([key]) => !NOT_STORED.includes(key)));
}

const email = (value: string) => value.trim().toLowerCase();
const code = (value: string | number) => String(value).trim();

async function writeSession(session: JsonRecord): Promise<void> {
  const pairs: [string, string][] = [[USER_KEY, JSON.stringify(profileOnly(session))]];
  const address = nonEmptyText(session.email);
  if (address) pairs.push([SAVED_EMAIL_KEY, address]);
  await storage.multiSet(pairs);
  const token = nonEmptyText(session.token);
  const refreshToken = nonEmptyText(session.refreshToken);
  if (token) await credentialStore.set('userToken', token);
  if (refreshToken) await credentialStore.set('refreshToken', refreshToken);
}

/**
 * Each token on its own: a refresh token that cannot be read (a locked or missing keyring) never
 * takes the access token known to this run down with it. Only a token that cannot be had at all
 * is missing, and then the student signs in again; nothing stored is removed.
 */
async function readTokens(): Promise<{ token: string | null; refreshToken: string | null }> {
  const read = async (name: 'userToken' | 'refreshToken'): Promise<string | null> => {
    try {
      return await credentialStore.get(name);
    } catch (error) {
      console.warn(`[authService] Could not read the stored ${name}:`, errorText(error));
      return null;
    }
  };
  const [token, refreshToken] = await Promise.all([read('userToken'), read('refreshToken')]);
  return { token, refreshToken };
}

/** The "user" record with the tokens as they are at this moment, or null. */
async function readSession(): Promise<UserSession | null> {
  let stored: unknown;
  try {
    stored = parseJson(await storage.getItem(USER_KEY));
  } catch (error) {
    console.warn('[authService] Could not read the stored session:', errorText(error));
    return null;
  }
  if (!isRecord(stored)) return null;
  return { ...stored, ...(await readTokens()) };
}

// The profile and the tokens are separate stores, so a read between them can land in the middle
// of a sign-out and another sign-in and pair one account's id with the next one's token. Writes
// go one at a time and count up on their way in and out (odd while one runs); a read that saw the
// count move is taken again.
let writes = 0;
let lastWrite: Promise<unknown> = Promise.resolve();
const MAX_READS = 5;

function sessionWrite<T>(write: () => Promise<T>): Promise<T> {
  const run = lastWrite.then(async () => {
    writes += 1;
    try {
      return await write();
    } finally {
      writes += 1;
    }
  });
  lastWrite = run.catch(() => undefined);
  return run;
}

/**
 * The stored session, its profile and tokens from one moment, or null. A storage failure counts
 * as none, and so does a session that keeps changing under the read.
 */
async function getSession(): Promise<UserSession | null> {
  for (let attempt = 0; attempt < MAX_READS; attempt += 1) {
    await lastWrite;
    const before = writes;
    if (before % 2 === 1) continue;
    const session = await readSession();
    if (writes === before) return session;
  }
  return null;
}

/** The account a session belongs to, as text: its id, else its e-mail address; null for none. */
export function accountOf(session: UserSession | null): string | null {
  if (!session) return null;
  const id = session.id ?? session._id;
  if (typeof id === 'string' || typeof id === 'number') return idText(id);
  return nonEmptyText(session.email)?.trim().toLowerCase() ?? null;
}

/** Who is signed in and the token of that same session. */
export interface SignedIn {
  account: string;
  token: string;
}

/** The signed-in account with its access token, from one read of the session; null when nobody is signed in. */
export async function signedIn(): Promise<SignedIn | null> {
  const session = await getSession();
  if (!hasToken(session)) return null;
  const account = accountOf(session);
  return account === null ? null : { account, token: session.token };
}

/** Whether a stored session holds an access token, the mark of being signed in. */
export function hasToken(session: UserSession | null): session is UserSession & { token: string } {
  return Boolean(nonEmptyText(session?.token));
}

export const authService = {
  register(name: string, address: string, password: string, referralCode?: string): Promise<ApiResponse> {
    return apiClient.post('/auth/register', { name: name.trim(), email: email(address), password, referralCode });
  },
  verify(address: string, otp: string | number): Promise<ApiResponse> {
    return apiClient.post('/auth/verify', { email: email(address), otp: code(otp) });
  },
  resendOTP(address: string): Promise<ApiResponse> {
    return apiClient.post('/auth/request-otp', { email: email(address) });
  },
  login(address: string, password: string): Promise<ApiResponse> {
    return apiClient.post('/auth/login', { email: email(address), password });
  },
  forgotPassword(address: string): Promise<ApiResponse> {
    return apiClient.post('/auth/forgot-password', { email: email(address) });
  },
  resetPassword(address: string, otp: string | number, newPassword: string): Promise<ApiResponse> {
    return apiClient.post('/auth/reset-password', { email: email(address), otp: code(otp), newPassword });
  },
  async changePassword(currentPassword: string, newPassword: string): Promise<ApiResponse> {
    const response = await apiClient.post('/auth/change-password', { currentPassword, newPassword });
    const data = isRecord(response.data) ? response.data : {};
    const accessToken = nonEmptyText(data.accessToken);
    if (accessToken) {
      const refreshToken = nonEmptyText(data.refreshToken);
      await authService.mergeSession(refreshToken ? { token: accessToken, refreshToken } : { token: accessToken });
    }
    return response;
  },

  saveSession(session: UserSession): Promise<void> {
    return sessionWrite(async () => {
      try {
        await storage.removeItem(GUEST_MODE_KEY);
        await writeSession(session);
      } catch (error) {
        console.warn('[authService] Error saving session:', error);
      }
    });
  },

  /** Overlays the stored session with new fields; tokens change only when new ones come. */
  async mergeSession(partial: Partial<UserSession> | null | undefined): Promise<void> {
    if (!partial || Object.keys(partial).length === 0) return;
    await sessionWrite(async () => {
      try {
        const stored = (await readSession()) ?? {};
        const merged: UserSession = { ...stored, ...partial };
        delete merged.user;
        merged.token = nonEmptyText(partial.token) ?? stored.token ?? null;
        merged.refreshToken = nonEmptyText(partial.refreshToken) ?? stored.refreshToken ?? null;
        await writeSession(merged);
      } catch (error) {
        console.warn('[authService] Error merging session:', error);
      }
    });
  },

  async saveTokens(accessToken: string | null | undefined, refreshToken?: string | null): Promise<void> {
    if (!accessToken) return;
    await sessionWrite(async () => {
      try {
        await credentialStore.set('userToken', accessToken);
        if (refreshToken) await credentialStore.set('refreshToken', refreshToken);
      } catch (error) {
        console.warn('[authService] Error saving tokens:', error);
      }
    });
  },

  getSession,

  async getSavedEmail(): Promise<string | null> {
    try {
      return await storage.getItem(SAVED_EMAIL_KEY);
    } catch {
      return null;
    }
  },

  /**
   * Forgets the address the sign-in form offers, when it is `address` (the account is gone); a
   * plain sign-out keeps it.
   */
  async forgetSavedEmail(address: string | null | undefined): Promise<void> {
    const saved = await storage.getItem(SAVED_EMAIL_KEY);
    const gone = nonEmptyText(address);
    if (saved !== null && (gone === undefined || email(saved) === email(gone))) await storage.removeItem(SAVED_EMAIL_KEY);
  },

  startGuestMode(): Promise<void> {
    return sessionWrite(async () => {
      await removeSession();
      try {
        await storage.setItem(GUEST_MODE_KEY, 'true');
      } catch (error) {
        console.warn('[authService] Error starting guest mode:', error);
      }
    });
  },

  async getGuestMode(): Promise<boolean> {
    try {
      return (await storage.getItem(GUEST_MODE_KEY)) === 'true';
    } catch (error) {
      console.warn('[authService] Could not read guest mode:', errorText(error));
      return false;
    }
  },

  async exitGuestMode(): Promise<void> {
    try {
      await storage.removeItem(GUEST_MODE_KEY);
    } catch (error) {
      console.warn('[authService] Error leaving guest mode:', error);
    }
  },

  /** Removes the session only: the saved e-mail address, the device id and all study data stay. */
  logout(): Promise<void> {
    return sessionWrite(() => removeSession(GUEST_MODE_KEY));
  },
};

/**
 * Removes the profile and both tokens (and any extra keys). Every removal is tried even when an
 * earlier one fails, so a token is never left behind because the plain store had a bad moment.
 */
async function removeSession(...extraKeys: string[]): Promise<void> {
  const results = await Promise.allSettled([
    storage.multiRemove([USER_KEY, ...extraKeys]),
    credentialStore.delete('userToken'),
    credentialStore.delete('refreshToken'),
  ]);
  for (const result of results) {
    if (result.status === 'rejected') console.warn('[authService] Error during logout:', result.reason);
  }
}
