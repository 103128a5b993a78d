import { type Id } from './ids';
import { isRecord, parseJson } from './json';
import {
  entryKey,
  keepNewest,
  type MediaEntries,
  mediaEntriesFrom,
  mediaProgress,
  type MediaPositionInput,
  type MediaResumePoint,
  mergeMediaPoint,
  type RemoteResumePoint,
  resumableMedia,
  snapshotExpired,
} from './resumeRules';
import { storage, updateItem } from './storage';

export type { MediaPositionInput, MediaResumePoint, RemoteResumePoint } from './resumeRules';

export const RESUME_MEDIA_KEY = 'resume.media';
export const RESUME_QUIZ_KEY = 'resume.quiz';
export const RESUME_TAB_KEY = 'resume.tab';

/** Saved progress of an unfinished quiz; the quiz engine owns the meaning of each value. */
export interface QuizSnapshot {
  quizId: Id;
  questionsState: Record<string, unknown[]>;
  userAnswers: Record<string, Record<string, number>>;
  subjectQuestionIndices: Record<string, number>;
  currentSubjectIndex: number;
  timeSpentPerSubject: Record<string, number>;
  timeLeft: number | null;
  mode: string;
  title: string;
  answered: number;
  total: number;
  params: Record<string, unknown>;
}

export interface StoredQuizSnapshot extends QuizSnapshot {
  savedAt: number;
}

export interface LastTab {
  name: string;
  at: number;
}

// The store is quiet background work: a failed read gives the default and a failed write is
// dropped, so the screens that use it never see a storage error.
async function read(key: string): Promise<unknown> {
  try {
    return parseJson(await storage.getItem(key));
  } catch {
    return undefined;
  }
}

// Writes go through the per-key update helper, so a save, a clear and the removal of an expired
// snapshot land in the order they were made.
async function write(key: string, change: (text: string | null) => string | null): Promise<void> {
  try {
    await updateItem(key, change);
  } catch {
    // Dropped: a lost position only means starting from the top next time.
  }
}

const updateMedia = (change: (entries: MediaEntries) => MediaEntries): Promise<void> =>
  write(RESUME_MEDIA_KEY, (text) => JSON.stringify(change(mediaEntriesFrom(parseJson(text)))));

const without = (entries: MediaEntries, key: string): MediaEntries =>
  Object.fromEntries(Object.entries(entries).filter(([entry]) => entry !== key));

const readMedia = async (): Promise<MediaEntries> => mediaEntriesFrom(await read(RESUME_MEDIA_KEY));

export const resumeStore = {
  async saveMediaPosition(input: MediaPositionInput): Promise<void> {
    const { itemId } = input;
    if (!input.kind || itemId === null || itemId === undefined) return;
    const now = Date.now();
    const key = entryKey(input.kind, itemId);
    // The saved entry goes first, so it also survives a tie on the save time.
    await updateMedia((entries) => keepNewest({ [key]: mergeMediaPoint(entries[key], { ...input, itemId }, now), ...without(entries, key) }));
  },

  async getMediaPosition(kind: string, itemId: Id): Promise<MediaResumePoint | null> {
    return (await readMedia())[entryKey(kind, itemId)] ?? null;
  },

  async getMediaProgress(kind: string): Promise<Record<string, number>> {
    return mediaProgress(await readMedia(), kind);
  },

  async listResumableMedia(remote: readonly RemoteResumePoint[] = []): Promise<MediaResumePoint[]> {
    return resumableMedia(await readMedia(), Array.isArray(remote) ? remote : []);
  },

  async forgetMedia(kind: string, itemId: Id): Promise<void> {
    const key = entryKey(kind, itemId);
    await updateMedia((entries) => without(entries, key));
  },

  async saveQuizSnapshot(snapshot: QuizSnapshot): Promise<void> {
    const stored: StoredQuizSnapshot = { ...snapshot, savedAt: Date.now() };
    await write(RESUME_QUIZ_KEY, () => JSON.stringify(stored));
  },

  async getQuizSnapshot(): Promise<StoredQuizSnapshot | null> {
    const stored = await read(RESUME_QUIZ_KEY);
    if (!isRecord(stored)) return null;
    const { quizId } = stored;
    if (quizId === null || quizId === undefined || quizId === '') return null;
    if (snapshotExpired(stored.savedAt, Date.now())) {
      // Removed only if it is still the expired one: a save made meanwhile stays.
      await write(RESUME_QUIZ_KEY, (text) => {
        const now = parseJson(text);
        return isRecord(now) && snapshotExpired(now.savedAt, Date.now()) ? null : text;
      });
      return null;
    }
    return stored as unknown as StoredQuizSnapshot;
  },

  async clearQuizSnapshot(): Promise<void> {
    await write(RESUME_QUIZ_KEY, () => null);
  },

  async saveLastTab(tab: LastTab): Promise<void> {
    await write(RESUME_TAB_KEY, () => JSON.stringify(tab));
  },

  async getLastTab(): Promise<LastTab | null> {
    const stored = await read(RESUME_TAB_KEY);
    return isRecord(stored) ? (stored as unknown as LastTab) : null;
  },
};
