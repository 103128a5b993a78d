import { lazyScreen } from '../shell/navigation/lazyScreen';
import type { RouteName } from '../shell/navigation/routes';
import type { ScreenComponent } from '../shell/navigation/StackNavigator';

/** This folder's screens, as the application's stack registers them (Home itself is a main tab). */
export const HOME_SCREENS: Partial<Record<RouteName, ScreenComponent>> = {
  Performance: lazyScreen(() => import('./progress/PerformanceScreen').then((module) => module.PerformanceScreen as ScreenComponent)),
};
