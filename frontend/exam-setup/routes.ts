import type { GateParams } from '../shell/navigation/routes';

/** The params of this folder's routes; each narrows the application's open params. */
export interface ExamSetupRouteParams {
  Calculator: undefined;
  ExamConfig: (GateParams & { initialMode?: 'practice' | 'exam' }) | undefined;
}
