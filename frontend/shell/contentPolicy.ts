// Content-Security-Policy texts: the application page's, which the build writes into index.html
// from the same settings the page reads, and the pieces that the frames' own pages build theirs
// from. Pure, with no build settings of its own, so the build can load it.
import { addressesFrom, type AddressSettings, DESKTOP_PAGE_ORIGIN, setting } from './session/addresses';

export type Directives = Readonly<Record<string, readonly string[]>>;

/** The policy as its header text: each directive with its sources, duplicates dropped; none is 'none'. */
export function policyText(directives: Directives): string {
  return Object.entries(directives)
    .map(([name, sources]) => [name, ...(sources.length > 0 ? new Set(sources) : ["'none'"])].join(' '))
    .join('; ');
}

/**
 * An address as a policy source: its origin, or for "folder" the origin and path (which then
 * allows only what lies under it). Null for a text that is no absolute address. Characters that
 * would end a source or a directive are percent-encoded.
 */
export function policySource(address: string, part: 'origin' | 'folder'): string | null {
  let url: URL;
  try {
    url = new URL(address);
  } catch {
    return null;
  }
  if (url.host === '' || !/^[a-z][a-z0-9+.-]*:$/.test(url.protocol)) return null;
  const path = part === 'folder' ? url.pathname.replace(/[;,'&]/g, (sign) => `%${sign.charCodeAt(0).toString(16).toUpperCase()}`) : '';
  return `${url.protocol}//${url.host}${path}`;
}

const sources = (...addresses: string[]) => addresses.map((address) => policySource(address, 'origin')).filter((source) => source !== null);

// The video site's player interface script loads the player's own script, from the same site
// under this folder.
const PLAYER_SCRIPT_FOLDER = '/s/player/';

/** The video player's scripts: the interface script's one address, and the folder of the script it loads. */
export function playerScriptSources(interfaceUrl: string): string[] {
  const own = policySource(interfaceUrl, 'folder');
  if (own === null) return [];
  const player = policySource(new URL(PLAYER_SCRIPT_FOLDER, interfaceUrl).href, 'folder');
  return player === null ? [own] : [own, player];
}

export interface AppPolicySettings {
  /** The build's MV_* settings. */
  env: AddressSettings;
  /** The hashes ('sha256-…') of the inline scripts of the pages the application puts in frames. */
  frameScriptHashes: readonly string[];
  /** The hashes of the style elements of the page itself and of the pages it puts in frames. */
  styleHashes: readonly string[];
}

/**
 * The application page's policy. The inline documents it puts in frames (the PDF viewer, the video
 * player) take it too, so it allows what they load as well. frame-ancestors has no effect in a
 * policy given by a meta element and is left out.
 */
export function appPolicy({ env, frameScriptHashes, styleHashes }: AppPolicySettings): string {
  const addresses = addressesFrom(env);
  // pdf.js comes from the application's own copy unless the build names an absolute address.
  const pdfjs = setting(env.MV_PDFJS_BASE_URL);
  return policyText({
    'default-src': ["'self'"],
    // The frames take this policy with an opaque origin, and the desktop web view then matches
    // 'self' against that origin rather than the page's: the desktop page's origin is named too,
    // or the PDF viewer could not load the application's own pdf.js there.
    'script-src': ["'self'", DESKTOP_PAGE_ORIGIN, ...sources(pdfjs), ...playerScriptSources(addresses.youtubeIframeApiUrl), ...frameScriptHashes],
    // The stylesheets of the build and the style elements named by their hashes; no other inline
    // style. React sets style props through the CSS object model, which the policy does not
    // govern, and the toasts' styles are part of the build's stylesheet.
    'style-src': ["'self'", ...styleHashes],
    // Bank pictures from the backend's media, video thumbnails, pictures kept offline as data:
    // addresses and photos picked on the device (blob:).
    'img-src': ["'self'", 'data:', 'blob:', ...sources(addresses.rootUrl, addresses.youtubeThumbnailBaseUrl)],
    'font-src': ["'self'"],
    'connect-src': ["'self'", ...sources(addresses.baseUrl)],
    // The PDF viewer's pdf.js worker: a blob: wrapper around the worker script.
    'worker-src': ['blob:'],
    'frame-src': sources(addresses.docViewerBaseUrl, addresses.youtubeEmbedBaseUrl),
    'media-src': ["'none'"],
    'object-src': ["'none'"],
    'base-uri': ["'self'"],
    'form-action': ["'none'"],
  });
}
