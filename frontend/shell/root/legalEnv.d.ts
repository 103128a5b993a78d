// Build settings for the legal links, given as MV_* environment variables when the front end is built.
interface ImportMetaEnv {
  /** The terms-of-use address; by default the "/terms" page of the product's web site. */
  readonly MV_TERMS_OF_USE_URL?: string;
}
