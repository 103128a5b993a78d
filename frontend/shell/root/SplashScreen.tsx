import { type CSSProperties, useEffect, useState } from 'react';
import { AnimatedLogo } from './AnimatedLogo';
import { authService, hasToken } from '../session/authService';
import type { ScreenProps } from '../navigation/StackNavigator';
import { needsOnboarding } from '../storage/onboardingService';
import { hasSignedOutNotice } from '../session/signedOutNotice';
import { decideSplashRoute, SPLASH_MS, type SplashChecks, splashLogoSize } from './splashRules';
import { useTheme } from '../theme/ThemeContext';
import { useWindowWidth } from '../useDesktop';
import { useWordsIn } from '../mascot/useWordsIn';

export const SPLASH_CHECKS: SplashChecks = {
  onboardingDue: needsOnboarding,
  guestMode: () => authService.getGuestMode(),
  hasSession: async () => hasToken(await authService.getSession()),
  signedOutNotice: hasSignedOutNotice,
};

export interface SplashScreenProps extends ScreenProps<'Splash'> {
  checks?: SplashChecks;
}

/** The first route: the logo for 3.1 seconds, then on to where the student belongs. */
export function SplashScreen({ navigation, checks = SPLASH_CHECKS }: SplashScreenProps) {
  const { theme } = useTheme();
  const width = useWindowWidth();
  const [entered, setEntered] = useState(false);
  const { titleStyle, lineStyle } = useWordsIn(entered);

  useEffect(() => {
    let active = true;
    // Onboarding counts only once its screen is built; until then the other checks decide.
    const asked: SplashChecks = { ...checks, onboardingDue: async () => navigation.canOpen('Onboarding') && (await checks.onboardingDue()) };
    const timer = setTimeout(() => {
      void decideSplashRoute(asked).then((route) => {
        // Until the accounts and onboarding screens are built, the main tabs stand in for them.
        if (active) navigation.replace(navigation.canOpen(route) ? route : 'MainTabs');
      });
    }, SPLASH_MS);
    return () => {
      active = false;
      clearTimeout(timer);
    };
  }, [checks, navigation]);

  const page: CSSProperties = { position: 'relative', flex: 1, display: 'flex', alignItems: 'center', justifyContent: 'center', background: theme.background, minHeight: 0 };
  const lines: CSSProperties = { position: 'absolute', left: 0, right: 0, bottom: 50, textAlign: 'center' };
  return (
    <main style={page}>
      <AnimatedLogo size={splashLogoSize(width)} onEntered={() => { setEntered(true); }} />
      <div style={lines}>
        <p style={{ margin: 0, color: theme.text, fontFamily: 'DMSans-Bold, system-ui, sans-serif', fontSize: 20, ...titleStyle }}>Mentorvale UTME 2027</p>
        <p style={{ margin: '6px 0 0', color: theme.textSecondary, fontFamily: 'DMSans-Medium, system-ui, sans-serif', fontSize: 15, ...lineStyle }}>Learn, Excel and Achieve</p>
      </div>
    </main>
  );
}
