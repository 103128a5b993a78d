import { lazyScreen } from '../shell/navigation/lazyScreen';
import { ACCOUNT_SCREENS } from '../accounts/screens';
import { AI_SCREENS } from '../ai/screens';
import { ADMISSION_SCREENS } from '../admission/screens';
import { COMPETITION_SCREENS } from '../competition/screens';
import { EXAM_SETUP_SCREENS } from '../exam-setup/screens';
import { GAMES_SCREENS } from '../games/screens';
import { HOME_SCREENS } from '../home/screens';
import { LIBRARY_SCREENS } from '../library/screens';
import { OFFLINE_SCREENS } from '../offline/screens';
import { ONBOARDING_SCREENS } from '../onboarding/screens';
import { PROFILE_SCREENS } from '../profile/screens';
import { QUIZ_SCREENS } from '../quiz/screens';
import { registerScreens } from '../shell/navigation/screenRegistry';
import type { ScreenComponent } from '../shell/navigation/StackNavigator';
import { SplashScreen } from '../shell/root/SplashScreen';

// The screens that are built. The splash is the first thing drawn, so it comes with the shell;
// every other screen loads when it is first opened. Each subsystem's folder lists its own screens.
export const APP_SCREENS = registerScreens({
  ...ACCOUNT_SCREENS,
  ...ADMISSION_SCREENS,
  ...AI_SCREENS,
  ...COMPETITION_SCREENS,
  ...OFFLINE_SCREENS,
  ...ONBOARDING_SCREENS,
  ...PROFILE_SCREENS,
  ...EXAM_SETUP_SCREENS,
  ...GAMES_SCREENS,
  ...HOME_SCREENS,
  ...LIBRARY_SCREENS,
  ...QUIZ_SCREENS,
  Splash: SplashScreen as ScreenComponent,
  MainTabs: lazyScreen(() => import('./MainTabs').then((module) => module.MainTabs as ScreenComponent)),
});
