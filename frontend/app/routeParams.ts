import type { AccountRouteParams } from '../accounts/routes';
import type { AdmissionRouteParams } from '../admission/routes';
import type { AiRouteParams } from '../ai/routes';
import type { CompetitionRouteParams } from '../competition/routes';
import type { ExamSetupRouteParams } from '../exam-setup/routes';
import type { GamesRouteParams } from '../games/routes';
import type { HomeRouteParams } from '../home/routes';
import type { LibraryRouteParams } from '../library/routes';
import type { OfflineRouteParams } from '../offline/routes';
import type { ProfileRouteParams } from '../profile/routes';
import type { QuizRouteParamMap } from '../quiz/routes';

// Every subsystem's route params, merged into the stack's list of params: each call a screen makes
// is checked against its target's params, and no subsystem imports the app for it.
declare module '../shell/navigation/routes' {
  interface SubsystemRouteParams
    extends AccountRouteParams,
      AdmissionRouteParams,
      AiRouteParams,
      CompetitionRouteParams,
      OfflineRouteParams,
      ProfileRouteParams,
      ExamSetupRouteParams,
      GamesRouteParams,
      HomeRouteParams,
      LibraryRouteParams,
      QuizRouteParamMap {}
}
