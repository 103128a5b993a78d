// The legal links and the independence notice shown beside them.
import { BASE_URL, PRIVACY_POLICY_URL, privacyPolicyUrlFrom, WEBSITE_URL } from '../session/config';

export { PRIVACY_POLICY_URL };

/** The "/privacy" page of the backend's host. */
export const DEFAULT_PRIVACY_POLICY_URL = privacyPolicyUrlFrom(undefined, BASE_URL);

/** The build's terms-of-use address, or the "/terms" page of the product's own web site. */
export function termsOfUseUrlFrom(value: string | undefined, websiteUrl: string = WEBSITE_URL): string {
  return value?.trim() || `${websiteUrl.trim().replace(/\/+$/, '')}/terms`;
}

export const TERMS_OF_USE_URL = termsOfUseUrlFrom(import.meta.env.MV_TERMS_OF_USE_URL);

export const NOT_AFFILIATED_NOTICE =
  'Mentorvale is an independent study app. It is not affiliated with, endorsed by, or acting for JAMB (the Joint Admissions and Matriculation Board) or any government body. Past questions are provided for practice.';
