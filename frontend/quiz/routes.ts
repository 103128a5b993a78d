import type { GateParams } from '../shell/navigation/routes';
import type { QuizCorrectionParams, QuizRouteParams } from './types';

/** The params of this folder's routes; each narrows the application's open params. */
export interface QuizRouteParamMap {
  Quiz: QuizRouteParams & GateParams;
  QuizCorrection: (QuizCorrectionParams & GateParams) | undefined;
}
