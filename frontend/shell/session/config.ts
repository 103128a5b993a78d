// The front end's build settings, read once.
import { addressesFrom, pdfjsBaseUrlFrom, setting } from './addresses';

export * from './addresses';

/** The page at `path` on the backend's host (which serves the legal pages), unless the build names another address. */
export function backendPageUrlFrom(value: string | undefined, baseUrl: string, path: string): string {
  const configured = setting(value);
  if (configured) return configured;
  try {
    return new URL(path, baseUrl).href;
  } catch {
    return '';
  }
}

/** The "/privacy" page of the backend's host, unless the build names another address. */
export function privacyPolicyUrlFrom(value: string | undefined, baseUrl: string): string {
  return backendPageUrlFrom(value, baseUrl, '/privacy');
}

// Each setting by its name: the build writes out only the settings named, where handing on the
// whole environment object would write every MV_* variable of the build's into the page.
const ADDRESSES = addressesFrom({
  MV_BASE_URL: import.meta.env.MV_BASE_URL,
  MV_PDFJS_BASE_URL: import.meta.env.MV_PDFJS_BASE_URL,
  MV_DOC_VIEWER_BASE_URL: import.meta.env.MV_DOC_VIEWER_BASE_URL,
  MV_YOUTUBE_IFRAME_API_URL: import.meta.env.MV_YOUTUBE_IFRAME_API_URL,
  MV_YOUTUBE_THUMBNAIL_BASE_URL: import.meta.env.MV_YOUTUBE_THUMBNAIL_BASE_URL,
  MV_YOUTUBE_WATCH_BASE_URL: import.meta.env.MV_YOUTUBE_WATCH_BASE_URL,
  MV_YOUTUBE_EMBED_BASE_URL: import.meta.env.MV_YOUTUBE_EMBED_BASE_URL,
});

export const BASE_URL = ADDRESSES.baseUrl;
export const ROOT_URL = ADDRESSES.rootUrl;
export const GOOGLE_WEB_CLIENT_ID = setting(import.meta.env.MV_GOOGLE_WEB_CLIENT_ID);
export const PRIVACY_POLICY_URL = privacyPolicyUrlFrom(import.meta.env.MV_PRIVACY_POLICY_URL, BASE_URL);

/** The product's web site, where the built-in banners lead, unless the build names another. */
export const DEFAULT_WEBSITE_URL = 'https://mentorvale.app';
export const WEBSITE_URL = setting(import.meta.env.MV_WEBSITE_URL) || DEFAULT_WEBSITE_URL;

/** The application's store listing; empty unless the build names one (this desktop build has none). */
export const STORE_LISTING_URL = setting(import.meta.env.MV_STORE_LISTING_URL);

/** The application's own version, as the host's manifest gives it. */
export const APP_VERSION = '1.1.0';

/** The support team's WhatsApp number: international form, digits only, country code first. */
export const DEFAULT_SUPPORT_WHATSAPP_NUMBER = '2348000000001';
export const SUPPORT_WHATSAPP_NUMBER = setting(import.meta.env.MV_SUPPORT_WHATSAPP) || DEFAULT_SUPPORT_WHATSAPP_NUMBER;
export const DEFAULT_SUPPORT_EMAIL = 'support@mentorvale.app';
export const SUPPORT_EMAIL = setting(import.meta.env.MV_SUPPORT_EMAIL) || DEFAULT_SUPPORT_EMAIL;

export const PDFJS_BASE_URL = pdfjsBaseUrlFrom(import.meta.env.MV_PDFJS_BASE_URL, typeof window === 'undefined' ? 'http://localhost/' : window.location.href);

export const DOC_VIEWER_BASE_URL = ADDRESSES.docViewerBaseUrl;

export const YOUTUBE_IFRAME_API_URL = ADDRESSES.youtubeIframeApiUrl;
export const YOUTUBE_THUMBNAIL_BASE_URL = ADDRESSES.youtubeThumbnailBaseUrl;
export const YOUTUBE_WATCH_BASE_URL = ADDRESSES.youtubeWatchBaseUrl;
export const YOUTUBE_EMBED_BASE_URL = ADDRESSES.youtubeEmbedBaseUrl;
