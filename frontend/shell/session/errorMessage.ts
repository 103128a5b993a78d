import { bodyMessage } from './apiClient';
import { isRecord, nonEmptyText } from '../json';

export const DEFAULT_ERROR_MESSAGE = 'Something went wrong. Please try again.';
export const ROUTE_NOT_FOUND_MESSAGE = "This isn't available yet: we're updating Mentorvale. Please try again a little later.";

/** The text to show a student for any failure, with a fallback sentence for the action that failed. */
export function getErrorMessage(error: unknown, fallback = DEFAULT_ERROR_MESSAGE): string {
  if (error === null || error === undefined || error === false || error === '') return fallback;
  const fields = isRecord(error) || error instanceof Error ? (error as unknown as Record<string, unknown>) : {};
  const fromBody = bodyMessage(fields.data);
  // The backend answers unknown paths so while a feature is still being rolled out.
  if (fields.status === 404 && fromBody?.trim().toLowerCase() === 'route not found') return ROUTE_NOT_FOUND_MESSAGE;
  return fromBody ?? nonEmptyText(fields.message) ?? fallback;
}
