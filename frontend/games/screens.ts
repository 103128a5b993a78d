import { lazyScreen } from '../shell/navigation/lazyScreen';
import type { RouteName } from '../shell/navigation/routes';
import type { ScreenComponent } from '../shell/navigation/StackNavigator';

/** This folder's screens, as the application's stack registers them; each game opens inside the menu's screen. */
export const GAMES_SCREENS: Partial<Record<RouteName, ScreenComponent>> = {
  Games: lazyScreen(() => import('./GamesScreen').then((module) => module.GamesScreen as ScreenComponent)),
};
