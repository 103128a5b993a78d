// The front end's build settings, read once.

/** The local stand-in backend, used when the build names no other. */
export const DEFAULT_BASE_URL = 'http://127.0.0.1:4780/api';

function setting(value: string | undefined): string {
  return value?.trim() ?? '';
}

/** The backend's base address: the build setting without a trailing slash, or the default. */
export function baseUrlFrom(value: string | undefined): string {
  return (setting(value) || DEFAULT_BASE_URL).replace(/\/+$/, '');
}

/** The base address without a trailing "/api" (or "/api/"); media paths hang on it. */
export function rootUrlOf(baseUrl: string): string {
  return baseUrl.replace(/\/api\/?$/, '');
}

/** The "/privacy" page of the backend's host, unless the build names another address. */
export function privacyPolicyUrlFrom(value: string | undefined, baseUrl: string): string {
  const configured = setting(value);
  if (configured) return configured;
  try {
    return new URL('/privacy', baseUrl).href;
  } catch {
    return '';
  }
}

export const BASE_URL = baseUrlFrom(import.meta.env.MV_BASE_URL);
export const ROOT_URL = rootUrlOf(BASE_URL);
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

/** The pdf.js release the PDF reader's viewer page runs; the build copies it under PDFJS_FOLDER. */
export const PDFJS_VERSION = '3.11.174';
export const PDFJS_FOLDER = `pdfjs/${PDFJS_VERSION}/`;

/**
 * The folder the viewer page loads pdf.js from, as an absolute address ending in "/": the build
 * setting, or the application's own copy. The viewer runs in a frame with an opaque origin, where
 * a relative address would not reach the application's files.
 */
export function pdfjsBaseUrlFrom(value: string | undefined, pageAddress: string): string {
  try {
    const base = new URL(setting(value) || `/${PDFJS_FOLDER}`, pageAddress).href;
    return base.endsWith('/') ? base : `${base}/`;
  } catch {
    return '';
  }
}

export const PDFJS_BASE_URL = pdfjsBaseUrlFrom(import.meta.env.MV_PDFJS_BASE_URL, typeof window === 'undefined' ? 'http://localhost/' : window.location.href);

/** The online document viewer the PDF reader falls back to when pdf.js cannot show a file. */
export const DEFAULT_DOC_VIEWER_BASE_URL = 'https://docs.google.com';
export const DOC_VIEWER_BASE_URL = (setting(import.meta.env.MV_DOC_VIEWER_BASE_URL) || DEFAULT_DOC_VIEWER_BASE_URL).replace(/\/+$/, '');

/** The video site's addresses: player interface script, thumbnail images, watch page and embed page. */
export const DEFAULT_YOUTUBE_IFRAME_API_URL = 'https://www.youtube.com/iframe_api';
export const DEFAULT_YOUTUBE_THUMBNAIL_BASE_URL = 'https://i.ytimg.com';
export const DEFAULT_YOUTUBE_WATCH_BASE_URL = 'https://www.youtube.com';
export const DEFAULT_YOUTUBE_EMBED_BASE_URL = 'https://www.youtube.com';
export const YOUTUBE_IFRAME_API_URL = setting(import.meta.env.MV_YOUTUBE_IFRAME_API_URL) || DEFAULT_YOUTUBE_IFRAME_API_URL;
export const YOUTUBE_THUMBNAIL_BASE_URL = (setting(import.meta.env.MV_YOUTUBE_THUMBNAIL_BASE_URL) || DEFAULT_YOUTUBE_THUMBNAIL_BASE_URL).replace(/\/+$/, '');
export const YOUTUBE_WATCH_BASE_URL = (setting(import.meta.env.MV_YOUTUBE_WATCH_BASE_URL) || DEFAULT_YOUTUBE_WATCH_BASE_URL).replace(/\/+$/, '');
export const YOUTUBE_EMBED_BASE_URL = (setting(import.meta.env.MV_YOUTUBE_EMBED_BASE_URL) || DEFAULT_YOUTUBE_EMBED_BASE_URL).replace(/\/+$/, '');
