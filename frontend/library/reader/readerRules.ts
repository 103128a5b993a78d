// The PDF reader's rules: which stored position a document has, what each message from the
// viewer page changes, and what the header, the resume note and the visit record say.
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
  fallback: boolean;
  record: ReadingRecord;
}

export const INITIAL_READER: ReaderState = { currentPage: 0, total: 0, fallback: false, record: { page: 0, total: 0, furthest: 0 } };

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
      return { state: { ...state, total: message.total, record: { ...state.record, total: message.total } }, effects: [] };
    case 'error':
      return { state: { ...state, fallback: true }, effects: [] };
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
