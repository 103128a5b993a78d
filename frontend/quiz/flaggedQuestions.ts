// Flags are kept on the device: one JSON object from question id to a small record.
import { type Id, idText } from '../shell/ids';
import { errorText, isRecord, parseJson } from '../shell/json';
import { type KeyValueStore, storage, updateItem } from '../shell/storage/storage';

export const FLAGS_KEY = 'flagged_questions';
export const FLAG_TEXT_LIMIT = 300;

export interface FlagMeta {
  flaggedAt: string;
  questionText: string;
  subjectId: Id | null;
  subjectName: string | null;
  year: number | null;
}

export type FlagMap = Readonly<Record<string, FlagMeta>>;

export interface FlagDetails {
  subjectId?: Id | null;
  subjectName?: string | null;
  year?: number | null;
}

/** Anything with a question's ids and text. */
export interface FlaggableQuestion {
  id?: unknown;
  _id?: unknown;
  question?: unknown;
}

const usableId = (value: unknown): string | null =>
  (typeof value === 'string' && value !== '') || (typeof value === 'number' && Number.isFinite(value)) ? idText(value) : null;

/** The question's `id`, else its `_id`, as text; null when it has neither. */
export function getQuestionId(question: FlaggableQuestion | null | undefined): string | null {
  if (!question) return null;
  return usableId(question.id) ?? usableId(question._id);
}

/** The stored text as a flag map: anything but a JSON object reads as no flags. */
export function readFlags(text: string | null): Record<string, FlagMeta> {
  const parsed = parseJson(text);
  if (!isRecord(parsed)) return {};
  const flags: Record<string, FlagMeta> = {};
  for (const [id, meta] of Object.entries(parsed)) {
    if (isRecord(meta)) flags[id] = meta as unknown as FlagMeta;
  }
  return flags;
}

export function buildFlagMeta(question: FlaggableQuestion, details: FlagDetails = {}, now: Date = new Date()): FlagMeta {
  const text = typeof question.question === 'string' ? question.question : '';
  return {
    flaggedAt: now.toISOString(),
    questionText: text.slice(0, FLAG_TEXT_LIMIT),
    subjectId: details.subjectId ?? null,
    subjectName: details.subjectName ?? null,
    year: typeof details.year === 'number' ? details.year : null,
  };
}

export function createFlagStore(store: KeyValueStore = storage) {
  return {
    /** Never fails: a read failure gives no flags. */
    async loadFlags(): Promise<Record<string, FlagMeta>> {
      try {
        return readFlags(await store.getItem(FLAGS_KEY));
      } catch (error) {
        console.warn('[flaggedQuestions] Could not read flags:', errorText(error));
        return {};
      }
    },
    /** Writes go one after another, so an older map never lands after a newer one. */
    async saveFlags(flags: FlagMap): Promise<boolean> {
      try {
        await updateItem(FLAGS_KEY, () => JSON.stringify(flags), store);
        return true;
      } catch (error) {
        console.warn('[flaggedQuestions] Could not save flags:', errorText(error));
        return false;
      }
    },
    async clearAll(): Promise<boolean> {
      try {
        await updateItem(FLAGS_KEY, () => null, store);
        return true;
      } catch (error) {
        console.warn('[flaggedQuestions] Could not clear flags:', errorText(error));
        return false;
      }
    },
    getQuestionId,
    buildFlagMeta,
  };
}

export type FlagStore = ReturnType<typeof createFlagStore>;

export const flaggedQuestions: FlagStore = createFlagStore();
