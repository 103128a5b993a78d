// The rules of the ask-about-this-page panel: what it sends, and the texts it shows.
import type { ValeMessageBody } from '../../shell/ai/valeService';
import { nonEmptyText } from '../../shell/json';

export const ASK_SUGGESTIONS = ['Explain this page simply', 'Quiz me on this page', 'What would JAMB ask from this?'] as const;
export const ASK_FAILED = 'Vale could not answer. Try again in a moment.';
export const ASK_TITLE = 'Ask Vale about this page';
export const READING_TEXT = 'Vale is reading…';
/** How long after a page change its text is looked at, so paging quickly does not read every page. */
export const PROBE_DELAY_MS = 500;
/** A reply that has not come by then frees the panel as a failure. */
export const ASK_TIMEOUT_MS = 30_000;

export type PageReadability = 'unknown' | 'readable' | 'unreadable';

/** One bubble; `page` only on the student's own messages, `prompt` (the question) only on Vale's. */
export interface AskMessage {
  id: string;
  mine: boolean;
  text: string;
  page?: number;
  prompt?: string;
}

/** The document's title as Vale is told it. */
export function readingTitle(title: string | null | undefined): string {
  return nonEmptyText(title) ?? 'A note';
}

/** The request of one question; the page goes with it only when its text could be read. */
export function askBody(question: string, title: string | null | undefined, page: number, pageText: string): ValeMessageBody {
  const message = question.trim();
  return pageText === '' ? { message } : { message, reading: { title: readingTitle(title), page, text: pageText } };
}

/** What a page change settles without looking at the page, or null when the page must be probed. */
export function readabilityWithoutProbe(canReadPage: boolean, page: number): PageReadability | null {
  if (!canReadPage) return 'unreadable';
  return page > 0 ? null : 'unknown';
}

/** What the page's text says about the page. */
export function readabilityOf(canReadPage: boolean, pageText: string): PageReadability {
  return canReadPage && pageText !== '' ? 'readable' : 'unreadable';
}

export function askSubtitle(canReadPage: boolean, readability: PageReadability, page: number): string {
  if (!canReadPage) return "Vale can't read this file, but you can still ask";
  if (readability === 'unreadable') return `Page ${String(page)} is a scanned image, so Vale can't read it. It answers from your question alone.`;
  if (page > 0) return `Vale reads page ${String(page)} with your question`;
  return 'Opening the note…';
}

export function askPlaceholder(title: string | null | undefined): string {
  return `Ask anything about ${nonEmptyText(title) ?? 'this note'}`;
}

/** The error line of a failed question. */
export function askFailureText(message: string | undefined): string {
  return nonEmptyText(message) ?? ASK_FAILED;
}

/** The bot bubble's ground: a soft grey on the white theme, the border colour on any other. */
export function botBubbleColor(background: string, border: string): string {
  return background.toUpperCase() === '#FFFFFF' ? '#F1F5F9' : border;
}

let lastStamp = 0;

/**
 * A local id from the current time. Two messages made within one millisecond still get different
 * ids, so withdrawing a failed question never takes an answer with it.
 */
export function messageId(now: number = Date.now()): string {
  lastStamp = Math.max(now, lastStamp + 1);
  return String(lastStamp);
}
