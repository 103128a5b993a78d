// The signed-in student's profile: read, edit and delete. The only place that knows these paths.
import { apiClient } from '../shell/session/apiClient';
import { authService, type UserSession } from '../shell/session/authService';
import { errorText, isRecord, type JsonRecord, nonEmptyText } from '../shell/json';
import { type ProfileFields, profileFields } from './profileRules';

const PROFILE_PATH = '/users/profile';

/**
 * The profile in a reply, with any rotated tokens taken off it and kept: a reply may carry a new
 * `session` ({accessToken, refreshToken}), and the old token stops working once it has been sent.
 */
async function profileOf(data: unknown): Promise<JsonRecord> {
  const { session, ...profile } = isRecord(data) ? data : {};
  if (isRecord(session) && nonEmptyText(session.accessToken)) {
    await authService.saveTokens(nonEmptyText(session.accessToken), nonEmptyText(session.refreshToken));
  }
  return profile;
}

export const profileService = {
  /** The form's values: from the backend, else from the cached session; null when neither answers. */
  async load(): Promise<ProfileFields | null> {
    try {
      const { data } = await apiClient.get(PROFILE_PATH);
      return profileFields(await profileOf(data));
    } catch (error) {
      console.warn('[profileService] Profile unavailable, using the cached session:', errorText(error));
    }
    const cached = await authService.getSession();
    return cached ? profileFields(cached) : null;
  },

  /**
   * Saves name and phone, then writes them into the cached session's own fields, so that the
   * stored profile (read when the backend cannot be reached) shows the new values too.
   */
  async save(name: string, phone: string): Promise<void> {
    const { data } = await apiClient.put(PROFILE_PATH, { name, phone });
    const saved = await profileOf(data);
    const fields: Partial<UserSession> = {
      name: typeof saved.name === 'string' ? saved.name : name,
      phone: typeof saved.phone === 'string' ? saved.phone : phone,
    };
    if (typeof saved.fullName === 'string') fields.fullName = saved.fullName;
    await authService.mergeSession(fields);
  },

  /** Deletes the account and everything in it on the backend. */
  async deleteAccount(): Promise<void> {
    await apiClient.delete(PROFILE_PATH);
  },
};
