// The page that draws PDFs inside the reader's frame. It runs pdf.js and talks to the reader
// through one-line JSON messages ("loaded", "page", "text", "error"); the reader calls into it
// through functions on its window: `mentorvaleOpen` and `mentorvaleClose` for each document,
// `mentorvaleGoTo` and `mentorvalePageText` while one is open.
import { BRIDGE_SCRIPT_HASH } from '../../shell/widgets/frameBridge';
import { policySource, policyText } from '../../shell/contentPolicy';
import { PDFJS_BASE_URL } from '../../shell/session/config';
import { VIEWER_SCRIPT, VIEWER_SCRIPT_HASH, VIEWER_STYLE, VIEWER_STYLE_HASH } from './viewerScript';

export interface PdfViewerOptions {
  /** An address on the one origin the page may fetch documents from; anything else fetches nothing. */
  filesFrom: string;
  /** The folder holding pdf.min.js and pdf.worker.min.js, as an absolute address. */
  pdfjsBase?: string;
}

/** Pages on each side of the current one that keep a drawn canvas. */
export const KEEP = 3;
export const MAX_PAGE_WIDTH = 900;
/** A frame measured before it is laid out can report no width at all; pages never go below this. */
export const MIN_PAGE_WIDTH = 200;
export const PAGE_TEXT_LIMIT = 3000;

/**
 * A value as a script literal that can stand anywhere inside a script element: nothing in it can
 * close the element, open a comment, or end a line inside a string.
 */
export function scriptLiteral(value: unknown): string {
  return ((JSON.stringify(value) as string | undefined) ?? 'null').replace(/</g, '\\u003c').replace(/\u2028/g, '\\u2028').replace(/\u2029/g, '\\u2029');
}

function folderOf(base: string): string {
  return base === '' || base.endsWith('/') ? base : `${base}/`;
}

/**
 * The viewer page's own content policy, on top of the one it takes from the application's page:
 * its two scripts and its style element by their hashes and pdf.js from its folder, pdf.js's
 * worker (a blob: wrapper, since the frame's origin is opaque), the document's own origin to fetch
 * from, the pictures and fonts pdf.js makes itself; no eval, no inline style attribute, no frames,
 * no plugins, no base address, no forms.
 */
export function viewerPolicy(filesFrom: string, pdfjsFolder: string): string {
  const pdfjs = policySource(pdfjsFolder, 'folder');
  const file = policySource(filesFrom, 'origin');
  return policyText({
    'default-src': ["'none'"],
    'script-src': [BRIDGE_SCRIPT_HASH, VIEWER_SCRIPT_HASH, ...(pdfjs ? [pdfjs] : [])],
    'worker-src': ['blob:'],
    'connect-src': file ? [file] : ["'none'"],
    'img-src': ['data:', 'blob:'],
    'font-src': ['data:'],
    'style-src': [VIEWER_STYLE_HASH],
    'frame-src': ["'none'"],
    'object-src': ["'none'"],
    'base-uri': ["'none'"],
    'form-action': ["'none'"],
  });
}

/**
 * The complete viewer page, with no document yet: each comes through `mentorvaleOpen`. Every
 * outside value reaches it only as JSON in a data block (which nothing runs) and, as policy
 * sources, in its content policy.
 */
export function buildPdfViewerHtml({ filesFrom, pdfjsBase = PDFJS_BASE_URL }: PdfViewerOptions): string {
  const settings = {
    pdfjs: folderOf(pdfjsBase),
    keep: KEEP,
    maxWidth: MAX_PAGE_WIDTH,
    minWidth: MIN_PAGE_WIDTH,
    textLimit: PAGE_TEXT_LIMIT,
  };
  const policy = viewerPolicy(filesFrom, settings.pdfjs).replace(/"/g, '&quot;');
  return `<!DOCTYPE html>
<html>
<head>
<meta http-equiv="Content-Security-Policy" content="${policy}">
<meta charset="UTF-8">
<meta name="viewport" content="width=device-width, initial-scale=1, maximum-scale=5, user-scalable=yes">
<style>${VIEWER_STYLE}</style>
<script type="application/json" id="mv-viewer-settings">${scriptLiteral(settings)}</script>
<script>${VIEWER_SCRIPT}</script>
</head>
<body></body>
</html>
`;
}
