// Build settings, given as MV_* environment variables when the front end is built.
interface ImportMetaEnv {
  /** The REST backend's base address. */
  readonly MV_BASE_URL?: string;
  /** The Google web client identifier; Google sign-in is offered only when it is set. */
  readonly MV_GOOGLE_WEB_CLIENT_ID?: string;
  /** The privacy-policy address; by default the "/privacy" page of the backend's host. */
  readonly MV_PRIVACY_POLICY_URL?: string;
  /** The product's web site; by default https://mentorvale.app. */
  readonly MV_WEBSITE_URL?: string;
  /** The application's store listing, for "Rate Mentorvale"; by default none, and the row is left out. */
  readonly MV_STORE_LISTING_URL?: string;
  /** The support team's WhatsApp number, digits only with the country code; by default 2348000000001. */
  readonly MV_SUPPORT_WHATSAPP?: string;
  /** The support team's e-mail address; by default support@mentorvale.app. */
  readonly MV_SUPPORT_EMAIL?: string;
  /** The folder the PDF reader loads pdf.js 3.11.174 from; by default the application's own copy. */
  readonly MV_PDFJS_BASE_URL?: string;
  /** The online document viewer the PDF reader falls back to; by default https://docs.google.com. */
  readonly MV_DOC_VIEWER_BASE_URL?: string;
  /** The video site's player interface script; by default https://www.youtube.com/iframe_api. */
  readonly MV_YOUTUBE_IFRAME_API_URL?: string;
  /** The video site's thumbnail image service; by default https://i.ytimg.com. */
  readonly MV_YOUTUBE_THUMBNAIL_BASE_URL?: string;
  /** The video site's watch pages; by default https://www.youtube.com. */
  readonly MV_YOUTUBE_WATCH_BASE_URL?: string;
  /** The video site's embed pages; by default https://www.youtube.com. */
  readonly MV_YOUTUBE_EMBED_BASE_URL?: string;
}
