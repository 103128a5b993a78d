/** The params of this folder's routes; each narrows the application's open params. */
export interface CompetitionRouteParams {
  Leaderboard: undefined;
  WeeklyChallenge: undefined;
}
