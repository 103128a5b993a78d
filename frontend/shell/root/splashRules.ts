// Where the splash screen sends the student once it has been shown.

export const SPLASH_MS = 3100;

export type SplashTarget = 'Onboarding' | 'MainTabs' | 'Login' | 'Welcome';

/** The checks, asked in order; each is asked only when the ones before it did not decide. */
export interface SplashChecks {
  onboardingDue: () => Promise<boolean>;
  guestMode: () => Promise<boolean>;
  hasSession: () => Promise<boolean>;
  signedOutNotice: () => Promise<boolean>;
}

/** Onboarding when due; else the main tabs for a guest or a stored session; else login or welcome. */
export async function decideSplashRoute(checks: SplashChecks): Promise<SplashTarget> {
  try {
    if (await checks.onboardingDue()) return 'Onboarding';
    if (await checks.guestMode()) return 'MainTabs';
    if (await checks.hasSession()) return 'MainTabs';
    return (await checks.signedOutNotice()) ? 'Login' : 'Welcome';
  } catch (error) {
    console.warn('[SplashScreen] Session check failed:', error);
    return 'Welcome';
  }
}

/** The logo's size: the smaller of 200 pixels and 0.55 of the window's width, rounded. */
export function splashLogoSize(windowWidth: number): number {
  return Math.round(Math.min(200, 0.55 * windowWidth));
}
