import { lazy } from 'react';
import type { RouteName } from '../shell/navigation/routes';
import type { ScreenComponent } from '../shell/navigation/StackNavigator';

/** This folder's screens, as the application's stack registers them. */
export const QUIZ_SCREENS: Partial<Record<RouteName, ScreenComponent>> = {
  Quiz: lazy(() => import('./QuizScreen').then((module) => ({ default: module.QuizScreen }))) as ScreenComponent,
  QuizCorrection: lazy(() => import('./QuizCorrectionScreen').then((module) => ({ default: module.QuizCorrectionScreen }))) as ScreenComponent,
};
