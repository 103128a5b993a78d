// Build settings of the account screens, given as MV_* environment variables when the front end is built.
interface ImportMetaEnv {
  /** Google's account sign-in origin; a sign-in address from the backend must be on it exactly. */
  readonly MV_GOOGLE_SIGN_IN_ORIGIN?: string;
}
