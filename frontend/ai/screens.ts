import type { RouteName } from '../shell/navigation/routes';
import type { ScreenComponent } from '../shell/navigation/StackNavigator';
import { CHAT_SCREENS } from './chat/screens';
import { AI_QUIZ_SCREENS } from './quiz/screens';

/** This folder's screens, as the application's stack registers them. */
export const AI_SCREENS: Partial<Record<RouteName, ScreenComponent>> = { ...CHAT_SCREENS, ...AI_QUIZ_SCREENS };
