import { lazyScreen } from '../../shell/navigation/lazyScreen';
import type { RouteName } from '../../shell/navigation/routes';
import type { ScreenComponent } from '../../shell/navigation/StackNavigator';

/** The quiz-from-notes screens and the AI quiz player, as the application's stack registers them. */
export const AI_QUIZ_SCREENS: Partial<Record<RouteName, ScreenComponent>> = {
  MakeQuiz: lazyScreen(() => import('./MakeQuizScreen').then((module) => module.MakeQuizScreen as ScreenComponent)),
  AiQuiz: lazyScreen(() => import('./AiQuizScreen').then((module) => module.AiQuizScreen as ScreenComponent)),
  GuestQuiz: lazyScreen(() => import('./AiQuizScreen').then((module) => module.AiQuizScreen as ScreenComponent)),
};
