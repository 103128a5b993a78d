import { lazy } from 'react';
import type { RouteName } from '../shell/navigation/routes';
import type { ScreenComponent } from '../shell/navigation/StackNavigator';

/** This folder's screens, as the application's stack registers them. */
export const EXAM_SETUP_SCREENS: Partial<Record<RouteName, ScreenComponent>> = {
  Calculator: lazy(() => import('./CalculatorScreen').then((module) => ({ default: module.CalculatorScreen }))) as ScreenComponent,
  ExamCategory: lazy(() => import('./ExamCategoryScreen').then((module) => ({ default: module.ExamCategoryScreen }))) as ScreenComponent,
  SubjectSelection: lazy(() => import('./SubjectSelectionScreen').then((module) => ({ default: module.SubjectSelectionScreen }))) as ScreenComponent,
  ExamConfig: lazy(() => import('./ExamConfigScreen').then((module) => ({ default: module.ExamConfigScreen }))) as ScreenComponent,
};
