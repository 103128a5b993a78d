import type { ChatRouteParams } from './chat/routes';
import type { AiQuizRouteParams } from './quiz/routes';

/** The params of this folder's routes. */
export interface AiRouteParams extends ChatRouteParams, AiQuizRouteParams {}
