// The quiz-from-notes screen's rules: limits, labels, the size texts and which failure text shows.
import { bodyMessage, errorStatus } from '../../shell/session/apiClient';
import { getErrorMessage } from '../../shell/session/errorMessage';
import type { IconName } from '../../shell/widgets/Icon';
import { characterCount, firstCharacters } from '../../shell/words';
import type { AiQuizJob, AiQuizRecord, AiQuizSummary } from './aiQuizRecord';

export type MakeMode = 'photo' | 'pdf' | 'text';

export const MAX_PDF_MB = 30;
export const MAX_PDF_BYTES = MAX_PDF_MB * 1_048_576;
export const QUESTION_COUNTS = [5, 10, 15, 20, 30] as const;
export const NOTES_MIN = 60;
export const NOTES_MAX = 12_000;
export const PHOTO_LONG_SIDE = 1600;
export const PHOTO_QUALITY = 0.7;

export const MODE_TABS: readonly { mode: MakeMode; label: string }[] = [
  { mode: 'photo', label: 'Photo' },
  { mode: 'pdf', label: 'PDF' },
  { mode: 'text', label: 'Type' },
];

export const TEXTS = {
  title: 'Notes to quiz',
  subtitle: 'A photo, a PDF or your own notes',
  mascotLine: "Show me a page and I'll quiz you on it.",
  takePhoto: 'Take a photo',
  choosePhoto: 'Choose a photo',
  photoTip: 'One page at a time, flat, in good light. Handwriting works if it is clear.',
  otherPhoto: 'Use a different photo',
  choosePdf: 'Choose a PDF',
  otherPdf: 'Use a different PDF',
  pdfTip: `Notes, a textbook chapter or past questions, up to ${String(MAX_PDF_MB)} MB. A long PDF: Vale reads the first 15 pages and 15 more from across the rest.`,
  notesPlaceholder: 'Paste your notes, or type the questions you want to practise…',
  notesTooShort: `At least ${String(NOTES_MIN)} characters`,
  questions: 'Questions',
  make: 'Make my quiz',
  myQuizzes: 'My quizzes',
  emptyList: 'The quizzes Vale makes for you are kept here, to take again.',
  listFailed: 'Could not load your quizzes.',
  photoOpenFailed: 'Could not open the photo.',
  pdfOpenFailed: 'Could not open the PDF.',
  deleteTitle: 'Delete this quiz?',
} as const;

export const LABELS = {
  readingPage: 'Reading your page…',
  readingNotes: 'Reading your notes…',
  writing: 'Writing the questions…',
  checking: 'Checking the answers…',
  uploading: 'Uploading your PDF…',
  opening: 'Opening your PDF…',
} as const;

/** When the waiting label moves on, by what is being read; the request runs on regardless. */
export function labelSteps(mode: 'photo' | 'text'): { afterMs: number; label: string }[] {
  return [
    { afterMs: mode === 'photo' ? 5000 : 2500, label: LABELS.writing },
    { afterMs: 14_000, label: LABELS.checking },
  ];
}

export const MAKE_FAILED = 'Vale could not make that quiz.';
export const MAKE_FAILED_OFFLINE = 'Vale could not make that quiz. Check your connection and try again.';
export const PDF_JOB_FAILED = 'Vale could not make a quiz from that PDF.';
export const PDF_TOO_SLOW = 'That PDF is taking too long. Try a shorter one, or just the chapter you need.';
export const PHOTOS_UNSUPPORTED = 'Photos need the latest version of Mentorvale. Update the app, or type or paste your notes instead.';
export const PDFS_UNSUPPORTED = 'PDFs need the latest version of Mentorvale. Update the app, or use a photo of a page instead.';

/** The size a photo is sent at: the longer side brought down to 1,600 pixels, proportions kept. */
export function fitPhotoSize(width: number, height: number): { width: number; height: number } {
  if (Math.max(width, height) <= PHOTO_LONG_SIDE) return { width, height };
  if (width >= height) return { width: PHOTO_LONG_SIDE, height: Math.round((height * PHOTO_LONG_SIDE) / width) };
  return { width: Math.round((width * PHOTO_LONG_SIDE) / height), height: PHOTO_LONG_SIDE };
}

/**
 * "That PDF is 41 MB. …". A size just over the limit would round to the limit itself ("30 MB. The
 * most is 30 MB"), so there it shows one decimal, rounded up so it never reads as the limit.
 */
export function pdfTooLargeMessage(bytes: number): string {
  const mb = bytes / 1_048_576;
  const whole = Math.round(mb);
  const shown = whole > MAX_PDF_MB ? String(whole) : (Math.ceil(mb * 10) / 10).toFixed(1);
  return `That PDF is ${shown} MB. The most is ${String(MAX_PDF_MB)} MB: upload just the chapter you need.`;
}

/** The chosen PDF's size: MB with one decimal from 1 MB, else whole KB (at least 1); none when unknown. */
export function pdfSizeText(bytes: number | null | undefined): string {
  if (bytes === null || bytes === undefined || !Number.isFinite(bytes) || bytes < 0) return '';
  if (bytes >= 1_048_576) return `${(bytes / 1_048_576).toFixed(1)} MB`;
  return `${String(Math.max(1, Math.round(bytes / 1024)))} KB`;
}

/** What the notes box keeps of a change: its first 12,000 characters (as the backend counts them). */
export const clipNotes = (text: string): string => firstCharacters(text, NOTES_MAX);

export const notesReady = (text: string): boolean => characterCount(text.trim()) >= NOTES_MIN;

/** The line under the notes box. */
export function notesCounter(text: string): string {
  return notesReady(text) ? `${characterCount(text).toLocaleString()} / ${NOTES_MAX.toLocaleString()}` : TEXTS.notesTooShort;
}

/** The waiting label a job record calls for; null leaves the label as it is. */
export function jobLabel(job: AiQuizJob): string | null {
  if (job.status === 'reading') {
    const total = job.pagesTotal;
    if (total === null || total === 0) return LABELS.opening;
    return `Reading page ${String(Math.min((job.pagesDone ?? 0) + 1, total))} of ${String(total)}…`;
  }
  if (job.status === 'writing') return LABELS.writing;
  return null;
}

/** A picker failure whose text is meant for the student; without one the screen says its own. */
export class PickerError extends Error {
  override name = 'PickerError';
}

/** The failure of the job itself (its own error, or the deadline): the one failure shown in its own words. */
export class PdfJobError extends Error {
  override name = 'PdfJobError';
}

/**
 * The error line for a failed making. The job's own failures say what happened; a reply with a
 * status says the backend's reason; a request that got no answer (the upload included) says to
 * check the connection, never the web engine's raw text.
 */
export function makeFailureText(error: unknown): string {
  if (error instanceof PdfJobError) return error.message;
  if (errorStatus(error) !== null) return refusalText(error, MAKE_FAILED);
  return MAKE_FAILED_OFFLINE;
}

/**
 * The backend's reason for refusing a request, or the fallback when its reply gives none: the
 * client's own "Request failed with status 500" or an HTTP status text is never shown.
 */
export function refusalText(error: unknown, fallback: string): string {
  const data = error instanceof Error || (typeof error === 'object' && error !== null) ? (error as { data?: unknown }).data : undefined;
  return bodyMessage(data) === undefined ? fallback : getErrorMessage(error, fallback);
}

/** The line under a kept quiz's title. */
export function summaryLine(quiz: AiQuizSummary): string {
  const count = String(quiz.questionCount);
  return `${count} questions${quiz.bestScore === null ? ' · not taken yet' : ` · best ${String(quiz.bestScore)}/${count}`}`;
}

export function sourceIcon(source: string): IconName {
  if (source === 'photo') return 'camera-outline';
  if (source === 'pdf') return 'document-text-outline';
  return 'reader-outline';
}

/** Whether "Make my quiz" has what the mode needs. */
export function inputReady(mode: MakeMode, chosen: { photo: unknown; pdf: unknown; notes: string }): boolean {
  if (mode === 'photo') return chosen.photo !== null && chosen.photo !== undefined;
  if (mode === 'pdf') return chosen.pdf !== null && chosen.pdf !== undefined;
  return notesReady(chosen.notes);
}

/** The made quiz as the player gets it: with the count asked for, when the backend did not say it. */
export const withRequestedCount = (quiz: AiQuizRecord, count: number): AiQuizRecord => (quiz.requestedCount === undefined ? { ...quiz, requestedCount: count } : quiz);
