import { lazyScreen } from '../shell/navigation/lazyScreen';
import type { RouteName } from '../shell/navigation/routes';
import type { ScreenComponent } from '../shell/navigation/StackNavigator';

/** This folder's screens, as the application's stack registers them. */
export const EXAM_SETUP_SCREENS: Partial<Record<RouteName, ScreenComponent>> = {
  Calculator: lazyScreen(() => import('./CalculatorScreen').then((module) => module.CalculatorScreen as ScreenComponent)),
  ExamCategory: lazyScreen(() => import('./ExamCategoryScreen').then((module) => module.ExamCategoryScreen as ScreenComponent)),
  SubjectSelection: lazyScreen(() => import('./SubjectSelectionScreen').then((module) => module.SubjectSelectionScreen as ScreenComponent)),
  ExamConfig: lazyScreen(() => import('./ExamConfigScreen').then((module) => module.ExamConfigScreen as ScreenComponent)),
  GuestPractice: lazyScreen(() => import('./GuestPracticeScreen').then((module) => module.GuestPracticeScreen as ScreenComponent)),
};
