import type { GateParams } from '../shell/navigation/routes';

/** The params of this folder's routes; each narrows the application's open params. */
export interface HomeRouteParams {
  Performance: GateParams | undefined;
}
