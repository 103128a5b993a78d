// The PDF reader's rules: which stored position a document has, what each message from the
// viewer page changes, and what the header, the resume note and the visit record say.
import { LOOPBACK_HOSTS } from '../../desktop/openExternalUrl';
import { allowedLink } from '../../shell/outsideLinks';
import type { ActivityEvent } from '../../shell/storage/activityTracker';
import type { MediaPositionInput, MediaResumePoint } from '../../shell/storage/resumeStore';
import { type Id, idText } from '../../shell/ids';
import { isRecord, numberOrZero, parseJson } from '../../shell/json';
import type { PageCall } from '../../shell/widgets/frameBridge';

export const PAGE_TEXT_TIMEOUT_MS = 4000;
export const DARK_PAGE_BACKGROUND = '#0B1220';
export const LIGHT_PAGE_BACKGROUND = '#E2E8F0';
export const START_OVER = 'Start from page 1';
export const OPEN_IN_BROWSER = 'Not showing? Open it in your browser';
/** How long a viewer may take to open the document before the reader calls it failed. */
export const OPEN_TIMEOUT_MS = 30_000;
export const OPEN_FAILED_TITLE = 'This document did not open';
export const TRY_AGAIN = 'Try again';
export const OPEN_BROWSER_FAILED = 'Could not open the document in your browser';

/** What the failure state says the student can do: try again, and open the file outside when that is offered. */
export function openFailedLine(canOpenOutside: boolean): string {
  return canOpenOutside
    ? 'The file could not be loaded. Check your connection and try again, or open it in your browser.'
    : 'The file could not be loaded. Check your connection and try again.';
}

/** The address to open in the browser: an https one, or plain http to this computer (the local backend's files); else null. */
export function browserAddress(fileUrl: string): string | null {
  return allowedLink(fileUrl, 'web');
}

/**
 * Whether the online document viewer can fetch the file: only a public https address. A file on
 * this computer (the local backend's) is out of its reach, so it would show nothing.
 */
export function onlineViewerReaches(fileUrl: string): boolean {
  let parsed: URL;
  try {
    parsed = new URL(fileUrl);
  } catch {
    return false;
  }
  const host = parsed.hostname;
  return parsed.protocol === 'https:' && !LOOPBACK_HOSTS.includes(host) && host !== 'localhost.' && !host.endsWith('.localhost');
}

/** What the reader was opened with; passed on unchanged so that Home can reopen it. */
export interface ReaderParams {
  url?: string;
  title?: string;
  materialId?: Id | null;
  subjectId?: Id | null;
}

const idOrNull = (value: unknown): Id | null => (typeof value === 'string' || typeof value === 'number' ? value : null);

/** The route's params as the reader reads them; stored params from an older visit may be anything. */
export function readerParamsOf(value: unknown): Required<ReaderParams> {
  const params = isRecord(value) ? value : {};
  return {
    url: typeof params.url === 'string' ? params.url : '',
    title: typeof params.title === 'string' ? params.title : '',
    materialId: idOrNull(params.materialId),
    subjectId: idOrNull(params.subjectId),
  };
}

/** A 32-bit hash of the text (h = 31h + c per UTF-16 unit, wrapped), as its absolute value. */
function addressHash(text: string): number {
  let hash = 0;
  for (let i = 0; i < text.length; i += 1) hash = (Math.imul(31, hash) + text.charCodeAt(i)) | 0;
  // Kept as a number, so the lowest value reads 2147483648 rather than wrapping back.
  return Math.abs(hash);
}

/** The id a document's reading position is stored under: the material's, or one made from its address. */
export function readerItemId(materialId: Id | null | undefined, url: string): string {
  return materialId === null || materialId === undefined ? `url-${String(addressHash(url))}` : idText(materialId);
}

/** The page to open at: the stored page when it is beyond the first, else 1. */
export function startPageFrom(point: Pick<MediaResumePoint, 'position'> | null | undefined): number {
  const position = Math.floor(numberOrZero(point?.position));
  return position > 1 ? position : 1;
}

export interface ReadingRecord {
  page: number;
  total: number;
  /** The furthest page reached during this visit. */
  furthest: number;
}

export interface ReaderState {
  currentPage: number;
  total: number;
  /** The reader's own viewer gave up on the file: the online viewer or the failure state shows. */
  fallback: boolean;
  /** Neither viewer can show the file: the failure state shows, with a retry. */
  failed: boolean;
  /** The viewer now shown has opened the document (the own one said "loaded", the online one's frame loaded). */
  loaded: boolean;
  /** Counts the retries, so each one opens a fresh viewer. */
  attempt: number;
  record: ReadingRecord;
}

export const INITIAL_READER: ReaderState = { currentPage: 0, total: 0, fallback: false, failed: false, loaded: false, attempt: 0, record: { page: 0, total: 0, furthest: 0 } };

export type ViewerMessage =
  | { type: 'loaded'; total: number }
  | { type: 'page'; page: number; total: number }
  | { type: 'text'; id: unknown; text: string }
  | { type: 'error' };

const isCount = (value: unknown): value is number => typeof value === 'number' && Number.isInteger(value) && value >= 1;

/**
 * A message from the viewer page, or null for anything else: text that is not JSON, an unknown
 * type, or a page and count that are not whole numbers with 1 ≤ page ≤ count.
 */
export function parseViewerMessage(text: string): ViewerMessage | null {
  const message = parseJson(text);
  if (!isRecord(message)) return null;
  switch (message.type) {
    case 'loaded':
      return isCount(message.total) ? { type: 'loaded', total: message.total } : null;
    case 'page': {
      const { page, total } = message;
      return isCount(page) && isCount(total) && page <= total ? { type: 'page', page, total } : null;
    }
    case 'text':
      return { type: 'text', id: message.id, text: typeof message.text === 'string' ? message.text : '' };
    case 'error':
      return { type: 'error' };
    default:
      return null;
  }
}

export type ReaderEffect = { type: 'save'; position: MediaPositionInput } | { type: 'answer'; id: unknown; text: string };

export interface ReaderContext {
  itemId: string;
  title: string;
  url: string;
  params: ReaderParams;
  /** Whether the online viewer may be tried when the own one fails (see onlineViewerReaches). */
  onlineViewer: boolean;
}

export interface ReaderStep {
  state: ReaderState;
  effects: ReaderEffect[];
}

/**
 * What one message does. Each page report saves the position at once, the first one included.
 * Once the fall-back viewer is on, nothing the old page says changes the reader any more.
 */
export function readViewerMessage(state: ReaderState, text: string, context: ReaderContext): ReaderStep {
  const message = parseViewerMessage(text);
  const unchanged: ReaderStep = { state, effects: [] };
  if (message === null) return unchanged;
  if (message.type === 'text') return { state, effects: [{ type: 'answer', id: message.id, text: message.text }] };
  if (state.fallback) return unchanged;
  switch (message.type) {
    case 'loaded':
      return { state: { ...state, loaded: true, total: message.total, record: { ...state.record, total: message.total } }, effects: [] };
    case 'error':
      return { state: ownViewerFailed(state, context.onlineViewer), effects: [] };
    case 'page': {
      const { page, total } = message;
      const record = { page, total, furthest: Math.max(state.record.furthest, page) };
      const position: MediaPositionInput = {
        kind: 'pdf',
        itemId: context.itemId,
        title: context.title,
        position: page,
        total,
        progress: record.furthest / total,
        url: context.url,
        params: { ...context.params },
      };
      return { state: { ...state, currentPage: page, total, record }, effects: [{ type: 'save', position }] };
    }
  }
}

function ownViewerFailed(state: ReaderState, onlineViewer: boolean): ReaderState {
  return { ...state, fallback: true, failed: !onlineViewer, loaded: false };
}

export type ReaderEvent = 'timed-out' | 'online-loaded' | 'retry';

/**
 * What the reader's own events change. A viewer that has not opened the document by the time-out
 * has failed: the own one gives way to the online viewer (where that can reach the file) or to
 * the failure state, the online one to the failure state. A retry opens the own viewer afresh;
 * the visit's reading record stays.
 */
export function readerAfter(state: ReaderState, event: ReaderEvent, onlineViewer: boolean): ReaderState {
  switch (event) {
    case 'timed-out':
      if (state.loaded || state.failed) return state;
      return state.fallback ? { ...state, failed: true } : ownViewerFailed(state, onlineViewer);
    case 'online-loaded':
      return state.fallback && !state.failed ? { ...state, loaded: true } : state;
    case 'retry':
      return state.failed ? { ...INITIAL_READER, attempt: state.attempt + 1, record: state.record } : state;
  }
}

/** "Page 3 of 12" while the page count is known and the pages are the reader's own. */
export function pageLine(state: Pick<ReaderState, 'currentPage' | 'total' | 'fallback'>): string | undefined {
  if (state.total <= 0 || state.fallback) return undefined;
  return `Page ${String(state.currentPage || 1)} of ${String(state.total)}`;
}

/** The note shows while the student is still on the page the reader reopened at. */
export function showsResumeNote(startPage: number | null, state: Pick<ReaderState, 'currentPage' | 'fallback'>): boolean {
  return startPage !== null && startPage > 1 && state.currentPage === startPage && !state.fallback;
}

export function resumeNoteText(startPage: number, wide: boolean): string {
  return `Opened at page ${String(startPage)}, where you stopped${wide ? ' ·' : '.'}`;
}

/** The online document viewer's embed address for the file. */
export function fallbackViewerUrl(viewerBase: string, fileUrl: string): string {
  return `${viewerBase.replace(/\/+$/, '')}/gview?embedded=true&url=${encodeURIComponent(fileUrl)}`;
}

/** The visit as a study-activity record. */
export function readingVisit(context: Pick<ReaderContext, 'itemId' | 'title' | 'url'>, subjectId: Id | null | undefined, record: ReadingRecord, seconds: number): ActivityEvent {
  return {
    kind: 'pdf',
    itemId: context.itemId,
    title: context.title,
    ...(subjectId === null || subjectId === undefined ? {} : { subjectId }),
    seconds,
    position: record.page === 0 ? null : record.page,
    total: record.total === 0 ? null : record.total,
    progress: record.total === 0 ? null : record.furthest / record.total,
    url: context.url,
  };
}

/** A call of one of the viewer page's functions with plain numbers; the page ignores it before it has the function. */
function viewerCall(name: string, args: readonly number[]): PageCall {
  return { name, args: args.map((value) => (Number.isFinite(value) ? value : 0)) };
}

export const goToPageCall = (page: number): PageCall => viewerCall('mentorvaleGoTo', [page]);
export const pageTextCall = (page: number, id: number): PageCall => viewerCall('mentorvalePageText', [page, id]);
