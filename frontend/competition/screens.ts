import { lazyScreen } from '../shell/navigation/lazyScreen';
import type { RouteName } from '../shell/navigation/routes';
import type { ScreenComponent } from '../shell/navigation/StackNavigator';

/** This folder's screens, as the application's stack registers them. */
export const COMPETITION_SCREENS: Partial<Record<RouteName, ScreenComponent>> = {
  Duel: lazyScreen(() => import('./duel/DuelScreen').then((module) => module.DuelScreen as ScreenComponent)),
  Leaderboard: lazyScreen(() => import('./leaderboard/LeaderboardScreen').then((module) => module.LeaderboardScreen as ScreenComponent)),
  WeeklyChallenge: lazyScreen(() => import('./challenge/WeeklyChallengeScreen').then((module) => module.WeeklyChallengeScreen as ScreenComponent)),
};
