// Flags are kept on the device, each student's apart: one JSON object from question id to a small record.
import { type Id, idText } from '../shell/ids';
import { errorText, isRecord, parseJson } from '../shell/json';
import { claimedKey, type Owner } from '../shell/storage/owned';
import { type KeyValueStore, storage, updateItem } from '../shell/storage/storage';
import { firstCharacters } from '../shell/words';

/** The base of each student's key (see `ownedKey`); flags kept before flags had owners are under the base itself. */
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
    questionText: firstCharacters(text, FLAG_TEXT_LIMIT),
    subjectId: details.subjectId ?? null,
    subjectName: details.subjectName ?? null,
    year: typeof details.year === 'number' ? details.year : null,
  };
}

/** The map with the question's flag set to `meta`, or removed when `meta` is undefined. */
export function withFlag(flags: FlagMap, id: string, meta: FlagMeta | undefined): Record<string, FlagMeta> {
  const rest = Object.fromEntries(Object.entries(flags).filter(([key]) => key !== id));
  return meta === undefined ? rest : { ...rest, [id]: meta };
}

/**
 * Each student's flags are their own (see `claimedKey`): every call names whose flags it reads or
 * changes, so a change made for one student never lands in another's, whoever is signed in by then.
 */
export function createFlagStore(store: KeyValueStore = storage) {
  const keyOf = (owner: Owner) => claimedKey(FLAGS_KEY, owner, store);
  return {
    /** Never fails: a read failure gives no flags. */
    async loadFlags(owner: Owner): Promise<Record<string, FlagMeta>> {
      try {
        return readFlags(await store.getItem(await keyOf(owner)));
      } catch (error) {
        console.warn('[flaggedQuestions] Could not read flags:', errorText(error));
        return {};
      }
    },
    /**
     * Sets one question's flag (removes it for undefined) in the stored map. A change rather than
     * a whole map: changes made before the stored flags were read add to them, never replace them.
     */
    async saveFlag(owner: Owner, id: string, meta: FlagMeta | undefined): Promise<boolean> {
      try {
        await updateItem(await keyOf(owner), (text) => JSON.stringify(withFlag(readFlags(text), id, meta)), store);
        return true;
      } catch (error) {
        console.warn('[flaggedQuestions] Could not save flags:', errorText(error));
        return false;
      }
    },
    async clearAll(owner: Owner): Promise<boolean> {
      try {
        await updateItem(await keyOf(owner), () => null, store);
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
