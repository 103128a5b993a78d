// The legal links and the independence notice shown beside them.
import { BASE_URL, backendPageUrlFrom, PRIVACY_POLICY_URL, privacyPolicyUrlFrom } from '../session/config';

export { PRIVACY_POLICY_URL };

/** The "/privacy" page of the backend's host. */
export const DEFAULT_PRIVACY_POLICY_URL = privacyPolicyUrlFrom(undefined, BASE_URL);

/** The build's terms-of-use address, or the "/terms" page of the backend's host. */
export function termsOfUseUrlFrom(value: string | undefined, baseUrl: string = BASE_URL): string {
  return backendPageUrlFrom(value, baseUrl, '/terms');
}

export const TERMS_OF_USE_URL = termsOfUseUrlFrom(import.meta.env.MV_TERMS_OF_USE_URL);

export const NOT_AFFILIATED_NOTICE =
  'Mentorvale is an independent study app. It is not affiliated with, endorsed by, or acting for JAMB (the Joint Admissions and Matriculation Board) or any government body. Past questions are provided for practice.';
