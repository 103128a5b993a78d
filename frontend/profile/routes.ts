import type { GateParams } from '../shell/navigation/routes';
import type { HelpRouteParams } from './help/routes';

/** The params of this folder's routes; each narrows the application's open params. */
export type ProfileRouteParams = HelpRouteParams & {
  StudyGroups: GateParams | undefined;
  Notification: GateParams | undefined;
  ReferralProgram: GateParams | undefined;
};
