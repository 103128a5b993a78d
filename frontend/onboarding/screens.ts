import { lazyScreen } from '../shell/navigation/lazyScreen';
import type { RouteName } from '../shell/navigation/routes';
import type { ScreenComponent } from '../shell/navigation/StackNavigator';

/** This folder's screens, as the application's stack registers them (the visits and cameos are drawn by others). */
export const ONBOARDING_SCREENS: Partial<Record<RouteName, ScreenComponent>> = {
  Onboarding: lazyScreen(() => import('./OnboardingScreen').then((module) => module.OnboardingScreen as ScreenComponent)),
};
