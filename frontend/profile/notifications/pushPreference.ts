import { apiClient } from '../../shell/session/apiClient';

/** News and offers are on unless the student has switched them off. */
export function getPushMarketingOptIn(user: { pushOptOut?: unknown } | null | undefined): boolean {
  return user?.pushOptOut !== true;
}

/** Stores the choice on the profile; a failure rejects with the client's ApiError for the caller to report. */
export async function setPushMarketingOptIn(on: boolean): Promise<boolean> {
  await apiClient.put('/users/profile', { pushOptOut: !on });
  return on;
}
