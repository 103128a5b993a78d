import { type Id } from '../ids';
import { isRecord, parseJson } from '../json';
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
import { claimedKey, signedInAccount } from './owned';
import { storage, updateItem } from './storage';

export type { MediaPositionInput, MediaResumePoint, RemoteResumePoint } from './resumeRules';

/** The media positions and the last tab are each student's own, under these bases (see `ownedKey`). */
export const RESUME_MEDIA_KEY = 'resume.media';
export const RESUME_QUIZ_KEY = 'resume.quiz';
export const RESUME_TAB_KEY = 'resume.tab';
/**
 * A synchronous copy of the quiz snapshot, written when the page is hidden or unloaded: the
 * asynchronous store may not finish a write before the page goes, and a student's answers must
 * not be lost with it. The newer of the two copies is the snapshot.
 */
export const RESUME_QUIZ_MIRROR_KEY = 'resume.quiz.mirror';
/**
 * Unfinished quizzes of the other students on this computer, by owner. The main slot holds the
 * signed-in student's; one of theirs moves here when another student saves, and back when they return.
 */
export const RESUME_QUIZ_WAITING_KEY = 'resume.quiz.waiting';
/** The owner of what is done with nobody signed in. */
const GUEST_OWNER = 'guest';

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

// The signed-in student's own value of `base` (the guest's with nobody signed in).
async function readOwn(base: string): Promise<unknown> {
  try {
    return await read(await claimedKey(base, await signedInAccount()));
  } catch {
    return undefined;
  }
}

function writeOwn(base: string, change: (text: string | null) => string | null): Promise<void> {
  return inTurn(async () => {
    try {
      await write(await claimedKey(base, await signedInAccount()), change);
    } catch {
      // Dropped, as every write of this store.
    }
  });
}

const updateMedia = (change: (entries: MediaEntries) => MediaEntries): Promise<void> =>
  writeOwn(RESUME_MEDIA_KEY, (text) => JSON.stringify(change(mediaEntriesFrom(parseJson(text)))));

const without = (entries: MediaEntries, key: string): MediaEntries =>
  Object.fromEntries(Object.entries(entries).filter(([entry]) => entry !== key));

interface SyncStore {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
  removeItem(key: string): void;
}

function syncStore(): SyncStore | null {
  try {
    return typeof localStorage === 'undefined' ? null : localStorage;
  } catch {
    return null;
  }
}

function readMirror(): Record<string, unknown> | null {
  try {
    const stored = parseJson(syncStore()?.getItem(RESUME_QUIZ_MIRROR_KEY) ?? null);
    return isRecord(stored) ? stored : null;
  } catch {
    return null;
  }
}

function dropMirror(): void {
  try {
    syncStore()?.removeItem(RESUME_QUIZ_MIRROR_KEY);
  } catch {
    // Nothing to do: an unreadable mirror is never chosen over a newer save.
  }
}

const savedAtOf = (stored: unknown): number => (isRecord(stored) && typeof stored.savedAt === 'number' && Number.isFinite(stored.savedAt) ? stored.savedAt : -Infinity);

/** The newer of the stored snapshot and the mirror; the stored one wins a tie. */
export function newerSnapshot(stored: unknown, mirror: unknown): unknown {
  if (!isRecord(mirror)) return stored;
  return savedAtOf(mirror) > savedAtOf(stored) ? mirror : stored;
}

// The owner known from the latest read of the session, for the mirror, which is written before
// anything can be awaited.
let lastOwner: string | undefined;

async function currentOwner(): Promise<string> {
  const owner = (await signedInAccount()) ?? GUEST_OWNER;
  lastOwner = owner;
  return owner;
}

const ownerOf = (stored: unknown): string | undefined => (isRecord(stored) && typeof stored.account === 'string' ? stored.account : undefined);

function waitingFrom(stored: unknown): Record<string, Record<string, unknown>> {
  if (!isRecord(stored)) return {};
  return Object.fromEntries(Object.entries(stored).filter((entry): entry is [string, Record<string, unknown>] => isRecord(entry[1])));
}

/**
 * Puts `owner`'s unfinished quiz in the main slot: another student's moves to the waiting list,
 * and one of `owner`'s waiting there comes back. A snapshot kept before quizzes had owners is
 * taken by the first student to read it. With `mine` (a save), the slot takes that text instead,
 * in the same write.
 */
async function takeSlot(owner: string, mine?: string): Promise<void> {
  const waiting = waitingFrom(await read(RESUME_QUIZ_WAITING_KEY));
  const moved: { aside: Record<string, unknown> | null; back: boolean } = { aside: null, back: false };
  await write(RESUME_QUIZ_KEY, (text) => {
    const current = parseJson(text);
    const holder = ownerOf(current);
    if (isRecord(current) && holder === undefined) return mine ?? JSON.stringify({ ...current, account: owner });
    if (holder === owner) return mine ?? text;
    moved.aside = isRecord(current) ? current : null;
    const back = waiting[owner];
    moved.back = back !== undefined;
    return mine ?? (back ? JSON.stringify(back) : null);
  });
  const { aside, back } = moved;
  if (!aside && !back) return;
  await write(RESUME_QUIZ_WAITING_KEY, (text) => {
    const holder = ownerOf(aside);
    const kept = Object.entries(waitingFrom(parseJson(text))).filter(([who]) => !(back && who === owner) && who !== holder);
    if (aside && holder !== undefined) kept.push([holder, aside]);
    return kept.length === 0 ? null : JSON.stringify(Object.fromEntries(kept));
  });
}

// Writes (and the quiz snapshot's reads) run one after another in the order they were asked for:
// each awaits the session before it writes, so without this a clear asked for after a save could
// land before it and bring a handed-in quiz, or a forgotten position, back.
let turn: Promise<unknown> = Promise.resolve();
function inTurn<T>(operation: () => Promise<T>): Promise<T> {
  const run = turn.then(operation);
  turn = run.catch(() => undefined);
  return run;
}

/** Moves a mirror that is newer than its owner's stored snapshot into the store, then drops it. */
async function settleMirror(): Promise<void> {
  const mirror = readMirror();
  if (!mirror) return;
  await takeSlot(ownerOf(mirror) ?? (await currentOwner()));
  try {
    await updateItem(RESUME_QUIZ_KEY, (text) => {
      const chosen = newerSnapshot(parseJson(text), mirror);
      return chosen === mirror ? JSON.stringify(mirror) : text;
    });
    // Only a mirror that is still the one just settled is dropped.
    if (savedAtOf(readMirror()) === savedAtOf(mirror)) dropMirror();
  } catch {
    // Kept: the next read still prefers it while it is the newer copy.
  }
}

/** The signed-in student's unfinished quiz (the guest's with nobody signed in), or null. */
async function readOwnSnapshot(): Promise<StoredQuizSnapshot | null> {
  await settleMirror();
  const owner = await currentOwner();
  await takeSlot(owner);
  const mirror = readMirror();
  const stored = newerSnapshot(await read(RESUME_QUIZ_KEY), (ownerOf(mirror) ?? owner) === owner ? mirror : null);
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
  return withoutOwner(stored);
}

/** The snapshot as its readers know it, without its owner. */
function withoutOwner(stored: Record<string, unknown>): StoredQuizSnapshot {
  const snapshot = { ...stored };
  delete snapshot.account;
  return snapshot as unknown as StoredQuizSnapshot;
}

const readMedia = async (): Promise<MediaEntries> => mediaEntriesFrom(await readOwn(RESUME_MEDIA_KEY));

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

  /**
   * Saves the snapshot. `durable` is for a page that is being hidden or unloaded: the snapshot is
   * also mirrored synchronously before the asynchronous write begins.
   */
  async saveQuizSnapshot(snapshot: QuizSnapshot, options: { durable?: boolean } = {}): Promise<void> {
    const stored: StoredQuizSnapshot = { ...snapshot, savedAt: Date.now() };
    if (options.durable === true) {
      try {
        syncStore()?.setItem(RESUME_QUIZ_MIRROR_KEY, JSON.stringify({ ...stored, account: lastOwner }));
      } catch {
        // A full or missing synchronous store leaves the asynchronous write to do its best.
      }
    }
    await inTurn(async () => {
      const owner = await currentOwner();
      await takeSlot(owner, JSON.stringify({ ...stored, account: owner }));
    });
  },

  /**
   * Moves a mirror that is newer than the stored snapshot into the store (after a reload that
   * the asynchronous write did not survive), then drops the mirror.
   */
  settleQuizMirror(): Promise<void> {
    return inTurn(settleMirror);
  },

  /** The signed-in student's unfinished quiz (the guest's with nobody signed in), or null. */
  getQuizSnapshot(): Promise<StoredQuizSnapshot | null> {
    return inTurn(readOwnSnapshot);
  },

  /** Removes the signed-in student's unfinished quiz; another student's stays. */
  async clearQuizSnapshot(): Promise<void> {
    const mirrorOwner = ownerOf(readMirror());
    if (mirrorOwner === undefined || mirrorOwner === lastOwner) dropMirror();
    await inTurn(async () => {
      const owner = await currentOwner();
      if (mirrorOwner === owner) dropMirror();
      await write(RESUME_QUIZ_KEY, (text) => {
        const holder = ownerOf(parseJson(text));
        return holder === undefined || holder === owner ? null : text;
      });
    });
  },

  async saveLastTab(tab: LastTab): Promise<void> {
    await writeOwn(RESUME_TAB_KEY, () => JSON.stringify(tab));
  },

  async getLastTab(): Promise<LastTab | null> {
    const stored = await readOwn(RESUME_TAB_KEY);
    return isRecord(stored) ? (stored as unknown as LastTab) : null;
  },
};
