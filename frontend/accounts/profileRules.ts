// Rules of the profile and password screens.
import { ApiError } from '../shell/session/apiClient';
import { getErrorMessage } from '../shell/session/errorMessage';
import { isRecord } from '../shell/json';
import { CONNECTION_HINT, isConnectionFailure } from './authErrors';

export interface ProfileFields {
  name: string;
  email: string;
  phone: string;
}

/** The form's values from a profile or a cached session: each from the record, else its `user`, else empty. */
export function profileFields(record: unknown): ProfileFields {
  const own = isRecord(record) ? record : {};
  const nested = isRecord(own.user) ? own.user : {};
  const pick = (field: keyof ProfileFields) => {
    for (const value of [own[field], nested[field]]) {
      if (typeof value === 'string') return value;
    }
    return '';
  };
  return { name: pick('name'), email: pick('email'), phone: pick('phone') };
}

/** The avatar's letter: the name's first letter in capitals, "U" without a name. */
export function avatarLetter(name: string): string {
  const first = name.trim().charAt(0);
  return first ? first.toUpperCase() : 'U';
}

/** Why the password form cannot be sent, or null. The backend owns the password rules. */
export function passwordChangeProblem(current: string, next: string, confirmation: string): string | null {
  if (current === '' || next === '' || confirmation === '') return 'Please fill all fields';
  if (next !== confirmation) return 'New passwords do not match';
  return null;
}

const PASSWORD_CHANGE_FAILED = 'Failed to update password';
const PASSWORD_CHANGE_OFFLINE = `Your password was not changed: Mentorvale could not be reached. ${CONNECTION_HINT}`;

/**
 * What a failed save tells the student: the backend's own words when it answered (a wrong current
 * password is a 400, and the session stays; a name too long says its limit); a connection failure
 * in our words; anything else, the plain failure.
 */
function saveFailure(error: unknown, failed: string, offline: string): string {
  if (error instanceof ApiError) return getErrorMessage(error, failed);
  return isConnectionFailure(error) ? offline : failed;
}

export const passwordChangeFailure = (error: unknown): string => saveFailure(error, PASSWORD_CHANGE_FAILED, PASSWORD_CHANGE_OFFLINE);

const PROFILE_SAVE_FAILED = 'Failed to update profile';

/** The toast of a refused or failed profile save. */
export function profileSaveFailure(error: unknown): { text1: string; text2: string } {
  if (isConnectionFailure(error)) return { text1: 'No connection', text2: `Your changes were not saved. ${CONNECTION_HINT}` };
  return { text1: 'Error', text2: saveFailure(error, PROFILE_SAVE_FAILED, PROFILE_SAVE_FAILED) };
}
