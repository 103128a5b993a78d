import { storage } from '../storage/storage';

export const SIGNED_OUT_NOTICE_KEY = 'signedOutNotice';
/** The backend's code for a session ended because the account signed in on another device. */
export const SESSION_REPLACED = 'SESSION_REPLACED';

export async function setSignedOutNotice(code: string): Promise<void> {
  try {
    await storage.setItem(SIGNED_OUT_NOTICE_KEY, code);
  } catch {
    // The notice is a courtesy; losing it only loses the explanation on the login screen.
  }
}

export async function hasSignedOutNotice(): Promise<boolean> {
  try {
    return Boolean(await storage.getItem(SIGNED_OUT_NOTICE_KEY));
  } catch {
    return false;
  }
}

/** The pending notice's code, removed as it is taken; null when none is pending. */
export async function takeSignedOutNotice(): Promise<string | null> {
  let code: string | null;
  try {
    code = await storage.getItem(SIGNED_OUT_NOTICE_KEY);
  } catch {
    return null;
  }
  if (!code) return null;
  try {
    await storage.removeItem(SIGNED_OUT_NOTICE_KEY);
  } catch {
    // Shown once more next time at worst.
  }
  return code;
}
