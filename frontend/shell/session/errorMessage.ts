import { bodyMessage, errorStatus } from './apiClient';
import { isRecord, nonEmptyText } from '../json';

export const DEFAULT_ERROR_MESSAGE = 'Something went wrong. Please try again.';
export const ROUTE_NOT_FOUND_MESSAGE = "This isn't available yet: we're updating Mentorvale. Please try again a little later.";

// What each web engine's fetch says when no answer came; never shown to a student.
export const PLATFORM_FETCH_FAILURES = ['Load failed', 'Failed to fetch', 'NetworkError when attempting to fetch resource.'] as const;

/**
 * A request that got no answer at all: fetch's TypeError, an abort or time-out, or an error that
 * carries one of the engines' texts. Our own status-less errors (a reply without a session) are not.
 */
export function isConnectionFailure(error: unknown): boolean {
  if (errorStatus(error) !== null) return false;
  if (error instanceof TypeError) return true;
  if (error instanceof DOMException && ['AbortError', 'TimeoutError', 'NetworkError'].includes(error.name)) return true;
  const message = typeof error === 'string' ? error : isRecord(error) || error instanceof Error ? nonEmptyText((error as { message?: unknown }).message) : undefined;
  return message !== undefined && (PLATFORM_FETCH_FAILURES as readonly string[]).includes(message.trim());
}

// The status texts an answer without a body message leaves as its error's message, and the REST
// client's own words when the answer had no status text either.
const HTTP_REASON =
  /^(bad request|unauthorized|payment required|forbidden|not found|method not allowed|not acceptable|request timeout|conflict|gone|payload too large|content too large|unsupported media type|unprocessable (entity|content)|too many requests|internal server error|not implemented|bad gateway|service unavailable|gateway timeout|request failed with status \d{3})$/i;

/**
 * The text to show a student for any failure, with a fallback sentence for the action that failed.
 * A request that got no answer says the fallback, never the web engine's own words.
 */
export function getErrorMessage(error: unknown, fallback = DEFAULT_ERROR_MESSAGE): string {
  if (error === null || error === undefined || error === false || error === '') return fallback;
  if (isConnectionFailure(error)) return fallback;
  const fields = isRecord(error) || error instanceof Error ? (error as unknown as Record<string, unknown>) : {};
  const fromBody = bodyMessage(fields.data);
  // The backend answers unknown paths so while a feature is still being rolled out.
  if (fields.status === 404 && fromBody?.trim().toLowerCase() === 'route not found') return ROUTE_NOT_FOUND_MESSAGE;
  if (fromBody !== undefined) return fromBody;
  const own = nonEmptyText(fields.message);
  // An answer without words of its own carries only the HTTP reason ("Bad Gateway") or its
  // number, and a reply that would not parse only the parser's; the fallback says it for a student.
  if (own === undefined || error instanceof SyntaxError) return fallback;
  if (errorStatus(error) !== null && HTTP_REASON.test(own.trim())) return fallback;
  return own;
}
