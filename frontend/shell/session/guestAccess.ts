export const GUEST_GATE_TITLE = 'Create an account to continue';
export const DEFAULT_FEATURE = 'This area';

/** The gate's text for a feature title; "This area" when there is none. */
export function guestGateText(feature: string | null | undefined): string {
  const name = typeof feature === 'string' && feature.trim() !== '' ? feature : DEFAULT_FEATURE;
  return `${name} is available to Mentorvale members. As a guest you can explore Home and Videos and try free practice questions, or sign in to unlock the rest of the app.`;
}

/** The display name of a gated screen. */
export function guestAccessName(screenName: string | undefined): string {
  return `GuestAccess(${screenName && screenName !== '' ? screenName : 'Screen'})`;
}
