import { lazyScreen } from '../shell/navigation/lazyScreen';
import type { RouteName } from '../shell/navigation/routes';
import type { ScreenComponent } from '../shell/navigation/StackNavigator';

/** This folder's screens, as the application's stack registers them. */
export const QUIZ_SCREENS: Partial<Record<RouteName, ScreenComponent>> = {
  Quiz: lazyScreen(() => import('./QuizScreen').then((module) => module.QuizScreen as ScreenComponent)),
  QuizCorrection: lazyScreen(() => import('./QuizCorrectionScreen').then((module) => module.QuizCorrectionScreen as ScreenComponent)),
};
