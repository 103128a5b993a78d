/** The params of this folder's routes; each narrows the application's open params. */
// eslint-disable-next-line @typescript-eslint/no-empty-object-type
export interface CompetitionRouteParams {}
