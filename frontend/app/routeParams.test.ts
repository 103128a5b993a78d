// Checked by the type checker (npm run typecheck): were a subsystem's params left out of the
// merge in routeParams.ts, its routes would fall back to open params and take anything.
import { expectTypeOf, it } from 'vitest';
import type { RouteParamList } from '../shell/navigation/routes';

it('refuses wrong params for a route of each subsystem', () => {
  expectTypeOf<{ emailSent: true }>().not.toExtend<RouteParamList['Verification']>();
  expectTypeOf<{ feature: number }>().not.toExtend<RouteParamList['AdmissionGoal']>();
  expectTypeOf<{ guest: string }>().not.toExtend<RouteParamList['AiQuiz']>();
  expectTypeOf<{ joinCode: number }>().not.toExtend<RouteParamList['Duel']>();
  expectTypeOf<{ initialMode: number }>().not.toExtend<RouteParamList['ExamConfig']>();
  expectTypeOf<{ subjectId: boolean }>().not.toExtend<RouteParamList['Games']>();
  expectTypeOf<{ feature: number }>().not.toExtend<RouteParamList['Performance']>();
  expectTypeOf<{ url: number }>().not.toExtend<RouteParamList['PDFViewer']>();
  expectTypeOf<{ feature: number }>().not.toExtend<RouteParamList['OfflineDownloads']>();
  expectTypeOf<{ topic: number }>().not.toExtend<RouteParamList['HelpSupport']>();
  expectTypeOf<{ duration: number }>().not.toExtend<RouteParamList['Quiz']>();
});
