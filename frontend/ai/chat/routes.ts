import type { GateParams } from '../../shell/navigation/routes';

/** The params of the chat and voice routes; each narrows the application's open params. */
export interface ChatRouteParams {
  ValeChat: GateParams | undefined;
  ValeCharacter: GateParams | undefined;
}
