import type { RouteName } from '../../shell/navigation/routes';
import type { ScreenComponent } from '../../shell/navigation/StackNavigator';

/** The quiz-from-notes screens and the AI quiz player, as the application's stack registers them. */
export const AI_QUIZ_SCREENS: Partial<Record<RouteName, ScreenComponent>> = {};
