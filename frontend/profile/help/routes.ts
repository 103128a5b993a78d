/** The params of this folder's routes; each narrows the application's open params. */
export interface HelpRouteParams {
  /** `topic` preselects one of the support topics; any other text preselects none. */
  HelpSupport: { topic?: string } | undefined;
}
