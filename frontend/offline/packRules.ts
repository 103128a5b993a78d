// Plain rules of the pack store: picture names, the bank summary, the checks of a download and
// the size text. Packs come from the backend and from storage, so no shape is trusted.
import { isRecord, type JsonRecord } from '../shell/json';

/**
 * Format written into every index entry; an entry with another value needs "Update". 3: the
 * pictures are kept on the device (format 2 kept none on the desktop page).
 */
export const OFFLINE_PACK_FORMAT_VERSION = 3;

/** What a pack holds, by year and paper; the shape the test set-up reads as a subject's availability. */
export interface PackBank {
  /** Newest first. */
  years: number[];
  /** Year to its paper models, ascending. */
  papers: Record<string, number[]>;
  /** Year to its number of questions and, per paper model, that paper's number. */
  counts: Record<string, { count: number; models: Record<string, number> }>;
  total: number;
}

export interface OfflinePackEntry {
  subjectId: number;
  name: string;
  /** The backend's version of the bank, compared as text. */
  version: string | number | null;
  count: number;
  formatVersion: number;
  /** ISO time of the download. */
  savedAt: string;
  /** Characters of the stored pack text. */
  bytes: number;
  /** Pictures kept on the device, and their names. */
  images: number;
  imageNames: string[];
  /** Pictures of the pack that could not be kept; they show only online. */
  imagesNotSaved?: number;
  bank: PackBank;
}

/** Subject id (as text) to its entry. */
export type PackIndex = Record<string, OfflinePackEntry>;

export const EMPTY_DOWNLOAD_MESSAGE = 'The download was empty. Try again.';

export function incompleteDownloadMessage(received: number, count: number): string {
  return `The download was incomplete (${String(received)} of ${String(count)} questions). Please try again.`;
}

/** djb2 over the UTF-16 units of the text, kept to 32 bits. */
function djb2(text: string): number {
  let hash = 5381;
  for (let at = 0; at < text.length; at += 1) {
    hash = (Math.imul(hash, 33) + text.charCodeAt(at)) >>> 0;
  }
  return hash;
}

const PICTURE_ENDING = /\.(png|jpe?g|gif|webp)$/i;

/** The local name of a picture address: its hash in base 36 and its own ending, else ".jpg". */
export function localImageName(address: string): string {
  const path = address.split('?', 1)[0] ?? '';
  const ending = PICTURE_ENDING.exec(path)?.[0].toLowerCase() ?? '.jpg';
  return djb2(address).toString(36) + ending;
}

/** The number the reply says it meant to send; undefined when it gives none to check against. */
export function announcedCount(value: unknown): number | undefined {
  if (value === null) return 0;
  if (typeof value === 'number') return value;
  if (typeof value === 'string' && value.trim() !== '') return Number(value);
  return undefined;
}

/** The failure message when the reply announced another number of questions than it holds. */
export function countMismatch(received: number, announced: unknown): string | null {
  const count = announcedCount(announced);
  if (count === undefined || !Number.isFinite(count) || count < 0 || count === received) return null;
  return incompleteDownloadMessage(received, count);
}

const MATH_MARKS = ['$', '\\(', '\\[', '\\frac', '\\sqrt', '\\text{', '\\begin{'];

const hasMath = (value: unknown) => typeof value === 'string' && MATH_MARKS.some((mark) => value.includes(mark));

const records = (value: unknown): JsonRecord[] => (Array.isArray(value) ? value.filter(isRecord) : []);

/** Whether any question, explanation or option text holds TeX. */
export function packHasMath(questions: readonly unknown[]): boolean {
  return questions.some(
    (question) =>
      isRecord(question) &&
      (hasMath(question.question) || hasMath(question.explanation) || records(question.options).some((option) => hasMath(option.text))),
  );
}

const address = (value: unknown): string | null => (typeof value === 'string' && value !== '' ? value : null);

/** The distinct picture addresses: per question its picture, its explanation's, then each option's. */
export function pictureAddresses(questions: readonly unknown[]): string[] {
  const seen = new Set<string>();
  for (const question of questions) {
    if (!isRecord(question)) continue;
    const candidates = [question.image, question.explanationImage, ...records(question.options).map((option) => option.image)];
    for (const candidate of candidates) {
      const found = address(candidate);
      if (found !== null) seen.add(found);
    }
  }
  return [...seen];
}

/** A year or paper model as a whole number, or null when the question has none. */
function wholeNumber(value: unknown): number | null {
  if (typeof value !== 'number' && (typeof value !== 'string' || value.trim() === '')) return null;
  const number = Number(value);
  return Number.isInteger(number) ? number : null;
}

/** The pack's questions by year and paper; questions without a year count only in the total. */
export function bankSummary(questions: readonly unknown[]): PackBank {
  const counts: PackBank['counts'] = {};
  for (const question of questions) {
    const year = isRecord(question) ? wholeNumber(question.year) : null;
    if (year === null || !isRecord(question)) continue;
    const forYear = (counts[String(year)] ??= { count: 0, models: {} });
    forYear.count += 1;
    const model = wholeNumber(question.paperModel);
    if (model !== null) forYear.models[String(model)] = (forYear.models[String(model)] ?? 0) + 1;
  }
  const years = Object.keys(counts)
    .map(Number)
    .sort((a, b) => b - a);
  const papers: PackBank['papers'] = {};
  for (const year of years) {
    papers[String(year)] = Object.keys(counts[String(year)]?.models ?? {})
      .map(Number)
      .sort((a, b) => a - b);
  }
  return { years, papers, counts, total: questions.length };
}

/** A picture address as the quiz should load it: its local copy when there is one. */
function mapped(value: unknown, copies: Readonly<Record<string, string>>): string | null {
  const remote = address(value);
  if (remote === null) return null;
  const copy = Object.hasOwn(copies, remote) ? copies[remote] : undefined;
  return copy !== undefined && copy !== '' ? copy : remote;
}

/** The pack's `local` list: picture address to the name its copy is kept under. */
export function localNames(pack: JsonRecord): Record<string, string> {
  const local = isRecord(pack.local) ? pack.local : {};
  return Object.fromEntries(Object.entries(local).filter((pair): pair is [string, string] => typeof pair[1] === 'string' && pair[1] !== ''));
}

/** The stored pack with every picture address turned into its copy (address to copy) where there is one. */
export function withLocalPictures(pack: JsonRecord, copies: Readonly<Record<string, string>>): JsonRecord {
  const questions = Array.isArray(pack.questions) ? (pack.questions as unknown[]) : [];
  return {
    ...pack,
    questions: questions.map((question) => {
      if (!isRecord(question)) return question;
      const options = Array.isArray(question.options)
        ? (question.options as unknown[]).map((option) =>
            isRecord(option) && address(option.image) !== null ? { ...option, image: mapped(option.image, copies) } : option,
          )
        : question.options;
      return { ...question, image: mapped(question.image, copies), explanationImage: mapped(question.explanationImage, copies), options };
    }),
  };
}

/** "1.5 MB" from a megabyte on; below that whole kilobytes, at least 1. */
export function formatSize(bytes: unknown): string {
  const number = typeof bytes === 'number' ? bytes : Number(bytes);
  const megabytes = (Number.isFinite(number) ? number : 0) / 1048576;
  if (megabytes >= 1) return `${megabytes.toFixed(1)} MB`;
  return `${String(Math.max(1, Math.round(1024 * megabytes)))} KB`;
}

/** Versions arrive as numbers or texts; they are compared as text. */
export function sameVersion(a: unknown, b: unknown): boolean {
  const text = (value: unknown) => (typeof value === 'string' || typeof value === 'number' ? String(value) : '');
  return text(a) === text(b);
}

/** The stored index, keeping only entries that look like entries. */
export function indexFrom(value: unknown): PackIndex {
  if (!isRecord(value)) return {};
  const index: PackIndex = {};
  for (const [subjectId, entry] of Object.entries(value)) {
    if (isRecord(entry)) index[subjectId] = entry as unknown as OfflinePackEntry;
  }
  return index;
}
