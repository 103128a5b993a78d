import type { Id } from '../shell/ids';
import type { DuelState } from './duel/duelRules';

/** The params of this folder's routes; each narrows the application's open params. */
export interface CompetitionRouteParams {
  Leaderboard: undefined;
  WeeklyChallenge: undefined;
  /** All optional: a state to show at once, a duel to load, a subject to preselect or a code to join. */
  Duel: { state?: DuelState; duelId?: Id; subjectId?: Id; joinCode?: string } | undefined;
}
