// The addresses the front end loads from, derived from its build settings. Pure: the page's config
// reads them from its environment, and the build reads the same settings to write the page's
// content policy, so both always agree.

/** The build settings that name addresses, as MV_* variables. */
export interface AddressSettings {
  MV_BASE_URL?: string;
  MV_PDFJS_BASE_URL?: string;
  MV_DOC_VIEWER_BASE_URL?: string;
  MV_YOUTUBE_IFRAME_API_URL?: string;
  MV_YOUTUBE_THUMBNAIL_BASE_URL?: string;
  MV_YOUTUBE_WATCH_BASE_URL?: string;
  MV_YOUTUBE_EMBED_BASE_URL?: string;
}

/** The local stand-in backend, used when the build names no other. */
export const DEFAULT_BASE_URL = 'http://127.0.0.1:4780/api';

export function setting(value: string | undefined): string {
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

/** The origin the desktop host serves the application's page from. */
export const DESKTOP_PAGE_ORIGIN = 'mentorvale://localhost';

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

/** The online document viewer the PDF reader falls back to when pdf.js cannot show a file. */
export const DEFAULT_DOC_VIEWER_BASE_URL = 'https://docs.google.com';

/** The video site's addresses: player interface script, thumbnail images, watch page and embed page. */
export const DEFAULT_YOUTUBE_IFRAME_API_URL = 'https://www.youtube.com/iframe_api';
export const DEFAULT_YOUTUBE_THUMBNAIL_BASE_URL = 'https://i.ytimg.com';
export const DEFAULT_YOUTUBE_WATCH_BASE_URL = 'https://www.youtube.com';
export const DEFAULT_YOUTUBE_EMBED_BASE_URL = 'https://www.youtube.com';

const folder = (value: string | undefined, fallback: string) => (setting(value) || fallback).replace(/\/+$/, '');

/** Every address of the build but pdf.js's, which depends on the page's own address. */
export function addressesFrom(env: AddressSettings) {
  const baseUrl = baseUrlFrom(env.MV_BASE_URL);
  return {
    baseUrl,
    rootUrl: rootUrlOf(baseUrl),
    docViewerBaseUrl: folder(env.MV_DOC_VIEWER_BASE_URL, DEFAULT_DOC_VIEWER_BASE_URL),
    youtubeIframeApiUrl: setting(env.MV_YOUTUBE_IFRAME_API_URL) || DEFAULT_YOUTUBE_IFRAME_API_URL,
    youtubeThumbnailBaseUrl: folder(env.MV_YOUTUBE_THUMBNAIL_BASE_URL, DEFAULT_YOUTUBE_THUMBNAIL_BASE_URL),
    youtubeWatchBaseUrl: folder(env.MV_YOUTUBE_WATCH_BASE_URL, DEFAULT_YOUTUBE_WATCH_BASE_URL),
    youtubeEmbedBaseUrl: folder(env.MV_YOUTUBE_EMBED_BASE_URL, DEFAULT_YOUTUBE_EMBED_BASE_URL),
  };
}
