import type { Id } from '../shell/ids';
import type { GateParams } from '../shell/navigation/routes';

/** The games menu: Home hands it the subject of the student's last practice, when there is one. */
export type GamesParams = GateParams & { subjectId?: Id };

/** The params of this folder's routes; each narrows the application's open params. */
export interface GamesRouteParams {
  Games: GamesParams | undefined;
}
