import { lazyScreen } from '../shell/navigation/lazyScreen';
import type { RouteName } from '../shell/navigation/routes';
import type { ScreenComponent } from '../shell/navigation/StackNavigator';

/** This folder's screens, as the application's stack registers them. */
export const ADMISSION_SCREENS: Partial<Record<RouteName, ScreenComponent>> = {
  AdmissionGoal: lazyScreen(() => import('./AdmissionGoalScreen').then((module) => module.AdmissionGoalScreen as ScreenComponent)),
};
