// Downloaded subject packs: the index, downloads in stages, removal, loading for a quiz, the
// subject list kept for offline use, and the offline maths files.
import { apiClient } from '../shell/session/apiClient';
import { type Id, idText, pathId } from '../shell/ids';
import { isRecord, type JsonRecord, nonEmptyText, parseJson } from '../shell/json';
import { OFFLINE_FILE_PREFIX, offlineStore } from '../shell/storage/offlineStore';
import { type KeyValueStore, storage, updateItem } from '../shell/storage/storage';
import { ensureOfflineMathAssets } from './mathAssets';
import { packPictures, type PictureStore } from './packPictures';
import {
  bankSummary,
  countMismatch,
  EMPTY_DOWNLOAD_MESSAGE,
  indexFrom,
  localImageName,
  localNames,
  OFFLINE_PACK_FORMAT_VERSION,
  type OfflinePackEntry,
  packHasMath,
  type PackIndex,
  pictureAddresses,
  withLocalPictures,
} from './packRules';

export { formatSize, OFFLINE_PACK_FORMAT_VERSION, sameVersion } from './packRules';
export type { OfflinePackEntry, PackBank, PackIndex } from './packRules';
export { ensureOfflineMathAssets, loadOfflineMathAssets } from './mathAssets';

export const INDEX_FILE = 'index.json';
export const SUBJECTS_FILE = 'subjects.json';
export const packFile = (subjectId: Id) => `packs/${idText(subjectId)}.json`;

export const STORAGE_FULL_MESSAGE =
  'There is not enough space on this device to save this subject. Remove a download you no longer need, then try again.';
export const NOT_SAVED_MESSAGE = 'This subject could not be saved on this device. Please try again.';

/** The student's message for a failed write: a full store says so, anything else asks to retry. */
function writeFailure(error: unknown): Error {
  const full = isRecord(error) || error instanceof Error ? (error as { name?: unknown }).name === 'QuotaExceededError' : false;
  return new Error(full ? STORAGE_FULL_MESSAGE : NOT_SAVED_MESSAGE, { cause: error });
}

export type DownloadStage = 'questions' | 'equations' | 'pictures';

export interface DownloadProgress {
  stage: DownloadStage;
  /** Of the pictures: those kept so far. */
  done: number;
  total: number;
  /** Of the pictures: those that could not be kept. */
  failed?: number;
}

/** A subject the backend offers for download. */
export interface AvailablePack {
  subjectId: number;
  name: string;
  count: number;
  version: string | number | null;
}

const PICTURE_WORKERS = 3;

function availablePack(row: JsonRecord): AvailablePack | null {
  // Number(null) and Number('') are 0: such a row names no subject.
  const raw = row.subjectId;
  const subjectId = typeof raw === 'number' || (typeof raw === 'string' && raw.trim() !== '') ? Number(raw) : Number.NaN;
  if (!Number.isFinite(subjectId)) return null;
  const count = Number(row.count);
  const version = typeof row.version === 'string' || typeof row.version === 'number' ? row.version : null;
  return { subjectId, name: nonEmptyText(row.name) ?? '', count: Number.isFinite(count) ? count : 0, version };
}

interface Dependencies {
  api: Pick<typeof apiClient, 'get'>;
  files: Pick<typeof offlineStore, 'readJSON' | 'writeJSON' | 'remove'>;
  pictures: PictureStore;
  store: KeyValueStore;
  mathAssets: () => Promise<unknown>;
  now: () => Date;
}

/** Whether a stored pack text opens: JSON of an object with a questions list. */
function opens(text: string | null): boolean {
  const pack = parseJson(text);
  return isRecord(pack) && Array.isArray(pack.questions);
}

export function createPackStore(overrides: Partial<Dependencies> = {}) {
  const { api, files, pictures, store, mathAssets, now }: Dependencies = {
    api: apiClient,
    files: offlineStore,
    pictures: packPictures,
    store: storage,
    mathAssets: ensureOfflineMathAssets,
    now: () => new Date(),
    ...overrides,
  };
  const indexKey = OFFLINE_FILE_PREFIX + INDEX_FILE;
  const listeners = new Set<(index: PackIndex) => void>();
  const loaded = new Map<string, JsonRecord>();
  /** Bumped whenever a subject's held pack is dropped, so a read begun before then is not held. */
  const drops = new Map<string, number>();
  const dropLoaded = (key: string) => {
    loaded.delete(key);
    drops.set(key, (drops.get(key) ?? 0) + 1);
  };
  /**
   * Subjects whose entry names a pack that does not open. They are left out of the index the app
   * sees, so they show as needing a download, until a new download of the subject is stored. The
   * stored index keeps them, so a storage fault of one run does not forget a good pack.
   */
  const broken = new Set<string>();
  /** Picture names that running downloads have kept or will name; a removal leaves them. */
  const claimed = new Map<string, number>();
  /** The stored index as last read or written, broken entries included. */
  let held: PackIndex | null = null;
  let reading: Promise<PackIndex> | null = null;

  const visible = (index: PackIndex): PackIndex =>
    broken.size === 0 ? index : Object.fromEntries(Object.entries(index).filter(([key]) => !broken.has(key)));

  function publish(index: PackIndex): void {
    const shown = visible(index);
    for (const listener of [...listeners]) {
      try {
        listener(shown);
      } catch (error) {
        // The index is written; one screen's trouble must not fail the download.
        console.warn('[packStore] An index listener failed:', error);
      }
    }
  }

  function markBroken(key: string): void {
    if (broken.has(key)) return;
    broken.add(key);
    dropLoaded(key);
    if (held && Object.hasOwn(held, key)) publish(held);
  }

  function onPacksChange(listener: (index: PackIndex) => void): () => void {
    listeners.add(listener);
    return () => {
      listeners.delete(listener);
    };
  }

  /** The stored index, each entry checked against its pack file: one that does not open is broken. */
  async function readIndex(): Promise<PackIndex> {
    const index = indexFrom(await files.readJSON(INDEX_FILE));
    const keys = Object.keys(index);
    if (keys.length === 0) return index;
    try {
      const texts = await store.multiGet(keys.map((key) => OFFLINE_FILE_PREFIX + packFile(key)));
      texts.forEach(([, text], at) => {
        if (!opens(text)) broken.add(keys[at] as string);
      });
    } catch (error) {
      // Packs that cannot be read cannot be opened either; the next run looks again.
      console.warn('[packStore] Could not check the stored packs:', error);
      for (const key of keys) broken.add(key);
    }
    return index;
  }

  async function heldIndex(): Promise<PackIndex> {
    if (held) return held;
    reading ??= readIndex().then((stored) => {
      reading = null;
      // A write that finished while the file was being read holds the newer index.
      held ??= stored;
      return held;
    });
    return reading;
  }

  /** The downloaded packs: every entry whose pack opens. */
  async function getIndex(): Promise<PackIndex> {
    return visible(await heldIndex());
  }

  /**
   * Changes the stored index through the per-key update, so a removal during a download (or two
   * downloads) never drops the other's entry; the held copy and the listeners get the result.
   */
  async function changeIndex(change: (index: PackIndex) => void): Promise<PackIndex> {
    let next: PackIndex = {};
    await updateItem(
      indexKey,
      (text) => {
        next = indexFrom(parseJson(text));
        change(next);
        return JSON.stringify(next);
      },
      store,
    );
    held = next;
    publish(next);
    return next;
  }

  const claim = (names: readonly string[]) => {
    for (const name of names) claimed.set(name, (claimed.get(name) ?? 0) + 1);
  };
  const release = (names: readonly string[]) => {
    for (const name of names) {
      const count = (claimed.get(name) ?? 0) - 1;
      if (count > 0) claimed.set(name, count);
      else claimed.delete(name);
    }
  };

  /** Removes those of the pictures that no stored entry names and no running download holds. */
  async function dropUnusedPictures(names: readonly string[]): Promise<void> {
    if (names.length === 0) return;
    let index: PackIndex;
    try {
      index = await heldIndex();
    } catch {
      return;
    }
    const kept = new Set(Object.values(index).flatMap((entry) => (Array.isArray(entry.imageNames) ? entry.imageNames : [])));
    const unused = [...new Set(names)].filter((name) => !kept.has(name) && !claimed.has(name));
    await pictures.remove(unused);
  }

  async function isDownloaded(subjectId: Id): Promise<boolean> {
    return Object.hasOwn(await getIndex(), idText(subjectId));
  }

  async function fetchAvailable(): Promise<{ packs: AvailablePack[] }> {
    const { data } = await api.get('/questions/offline-packs');
    const rows = isRecord(data) && Array.isArray(data.packs) ? (data.packs as unknown[]) : [];
    return { packs: rows.filter(isRecord).map(availablePack).filter((pack) => pack !== null) };
  }

  /**
   * Keeps each picture under its local name, three at a time; a picture kept already (by another
   * pack, or by the previous download) is not fetched again. The report counts only pictures
   * kept, and those that failed apart.
   */
  async function savePictures(
    addresses: readonly string[],
    report: (progress: DownloadProgress) => void,
  ): Promise<{ local: Record<string, string>; fresh: string[]; failed: number }> {
    const local: Record<string, string> = {};
    const fresh: string[] = [];
    const total = addresses.length;
    if (total === 0) {
      report({ stage: 'pictures', done: 0, total });
      return { local, fresh, failed: 0 };
    }
    const present = await pictures.stored().catch(() => new Set<string>());
    let next = 0;
    let done = 0;
    let failed = 0;
    report({ stage: 'pictures', done, total, failed });
    const worker = async () => {
      while (next < addresses.length) {
        const address = addresses[next] as string;
        next += 1;
        const name = localImageName(address);
        const kept = present.has(name) || (await pictures.save(address, name));
        if (kept) {
          local[address] = name;
          if (!present.has(name)) fresh.push(name);
          done += 1;
        } else {
          // Its question keeps the remote address and shows the picture only online.
          failed += 1;
        }
        report({ stage: 'pictures', done, total, failed });
      }
    };
    await Promise.all(Array.from({ length: Math.min(PICTURE_WORKERS, addresses.length) }, worker));
    return { local, fresh, failed };
  }

  /**
   * Writes the pack and its entry; answers the entry and the picture names of the one it replaced.
   * When the index cannot be written the previous pack file goes back, so its entry still opens.
   * When the previous file could not even be read, the new file stays if an entry names the
   * subject: a whole pack of the same subject, which that entry then opens. `kept` tells whether
   * the new file stayed after a failure.
   */
  async function savePack(
    key: string,
    pack: JsonRecord,
    entryOf: (bytes: number) => OfflinePackEntry,
    kept: { file: boolean },
  ): Promise<{ entry: OfflinePackEntry; replaced: string[] }> {
    const fileKey = OFFLINE_FILE_PREFIX + packFile(key);
    let previous: { text: string | null } | null = null;
    try {
      previous = { text: await store.getItem(fileKey) };
    } catch (error) {
      console.warn('[packStore] Could not read the previous pack:', error);
    }
    let bytes: number;
    try {
      bytes = await files.writeJSON(packFile(key), pack);
    } catch (error) {
      console.warn('[packStore] Could not store the pack:', error);
      throw writeFailure(error);
    }
    const entry = entryOf(bytes);
    let replaced: string[] = [];
    try {
      await changeIndex((index) => {
        replaced = index[key]?.imageNames ?? [];
        index[key] = entry;
        broken.delete(key);
      });
    } catch (error) {
      console.warn('[packStore] Could not store the pack index:', error);
      dropLoaded(key);
      kept.file = await restorePack(key, fileKey, previous);
      throw writeFailure(error);
    }
    dropLoaded(key);
    return { entry, replaced };
  }

  /** Puts the previous pack file back after a failed index write; answers whether the new one stayed. */
  async function restorePack(key: string, fileKey: string, previous: { text: string | null } | null): Promise<boolean> {
    try {
      if (previous === null) {
        // What was there is unknown: the new file goes only when surely no entry names it.
        const index = await heldIndex().catch(() => null);
        if (index === null || Object.hasOwn(index, key)) return true;
        await store.removeItem(fileKey);
      } else if (previous.text === null) await store.removeItem(fileKey);
      else await store.setItem(fileKey, previous.text);
      return false;
    } catch (error) {
      // Reading the index in the next run checks that the file its entry names opens.
      console.warn('[packStore] Could not put the previous pack back:', error);
      return true;
    }
  }

  /** Downloads and stores one subject's pack, reporting each stage; answers its new entry. */
  async function downloadPack(subjectId: Id, onProgress?: (progress: DownloadProgress) => void): Promise<OfflinePackEntry> {
    const key = idText(subjectId);
    const report = (progress: DownloadProgress) => {
      onProgress?.(progress);
    };
    report({ stage: 'questions', done: 0, total: 1 });
    const { data } = await api.get(`/questions/offline-pack/${pathId(subjectId)}`);
    if (!isRecord(data) || !Array.isArray(data.questions)) throw new Error(EMPTY_DOWNLOAD_MESSAGE);
    const questions = data.questions as unknown[];
    const mismatch = countMismatch(questions.length, data.count);
    if (mismatch) throw new Error(mismatch);

    if (packHasMath(questions)) {
      report({ stage: 'equations', done: 0, total: 1 });
      try {
        await mathAssets();
      } catch {
        // The page's renderer typesets maths without these files.
      }
      report({ stage: 'equations', done: 1, total: 1 });
    }

    const addresses = pictureAddresses(questions);
    const names = addresses.map(localImageName);
    // Held from before they are looked for until the entry names them, so no removal takes them.
    claim(names);
    let unused: string[] = [];
    const kept = { file: false };
    try {
      const saved = await savePictures(addresses, report);
      // Until the entry is written, the pictures fetched for it are used by nothing.
      unused = saved.fresh;
      // In order of first appearance, not in the order the workers finished.
      const imageNames = addresses.filter((address) => Object.hasOwn(saved.local, address)).map(localImageName);
      const { entry, replaced } = await savePack(
        key,
        { ...data, local: saved.local },
        (bytes) => ({
          subjectId: Number(subjectId),
          name: nonEmptyText(data.name) ?? '',
          version: typeof data.version === 'string' || typeof data.version === 'number' ? data.version : null,
          count: questions.length,
          formatVersion: OFFLINE_PACK_FORMAT_VERSION,
          savedAt: now().toISOString(),
          bytes,
          images: imageNames.length,
          imageNames,
          imagesNotSaved: saved.failed,
          bank: bankSummary(questions),
        }),
        kept,
      );
      // Stored: what goes now is the replaced download's pictures that nothing names any more.
      unused = replaced;
      return entry;
    } finally {
      release(names);
      // A new file left in place after a failure names the pictures it was saved with.
      if (!kept.file) await dropUnusedPictures(unused);
    }
  }

  /** Deletes the pack, its pictures that no other pack uses, and its entry. */
  async function removePack(subjectId: Id): Promise<void> {
    const key = idText(subjectId);
    await files.remove(packFile(key));
    dropLoaded(key);
    let names: string[] = [];
    await changeIndex((index) => {
      names = index[key]?.imageNames ?? [];
      Reflect.deleteProperty(index, key);
      broken.delete(key);
    });
    // A picture that another pack uses (or a running download is about to) stays.
    await dropUnusedPictures(names);
  }

  /** The copies of the pack's pictures, by picture address; none when they cannot be read. */
  async function pictureCopies(stored: JsonRecord): Promise<Record<string, string>> {
    const names = localNames(stored);
    const wanted = [...new Set(Object.values(names))];
    if (wanted.length === 0) return {};
    let kept: Record<string, string>;
    try {
      kept = await pictures.read(wanted);
    } catch (error) {
      console.warn('[packStore] Could not read the pack pictures:', error);
      return {};
    }
    const copies: Record<string, string> = {};
    for (const [address, name] of Object.entries(names)) {
      const copy = kept[name];
      if (copy !== undefined) copies[address] = copy;
    }
    return copies;
  }

  /**
   * The stored pack with its pictures turned into their kept copies (a picture without one keeps
   * its address); null when there is none. A downloaded pack that does not open is marked for
   * download again.
   */
  async function loadPack(subjectId: Id): Promise<JsonRecord | null> {
    const key = idText(subjectId);
    const known = loaded.get(key);
    if (known) return known;
    const drop = drops.get(key);
    const stored = await files.readJSON(packFile(key));
    if (!isRecord(stored) || !Array.isArray(stored.questions)) {
      if (drops.get(key) === drop && held && Object.hasOwn(held, key)) markBroken(key);
      return null;
    }
    const pack = withLocalPictures(stored, await pictureCopies(stored));
    if (drops.get(key) === drop) loaded.set(key, pack);
    return pack;
  }

  /** Keeps the subject list for offline use; never fails. */
  async function rememberSubjects(subjects: readonly unknown[]): Promise<void> {
    try {
      await files.writeJSON(SUBJECTS_FILE, subjects);
    } catch {
      // The next online visit writes it again.
    }
  }

  async function rememberedSubjects(): Promise<JsonRecord[]> {
    const stored = await files.readJSON(SUBJECTS_FILE);
    return Array.isArray(stored) ? stored.filter(isRecord) : [];
  }

  /** Makes sure the maths files are there once any pack is stored; never fails. */
  async function prepareOfflineMath(): Promise<void> {
    try {
      if (Object.keys(await getIndex()).length > 0) await mathAssets();
    } catch {
      // The page's renderer typesets maths on its own.
    }
  }

  return {
    onPacksChange,
    getIndex,
    isDownloaded,
    fetchAvailable,
    downloadPack,
    removePack,
    loadPack,
    rememberSubjects,
    rememberedSubjects,
    prepareOfflineMath,
  };
}

export const packStore = createPackStore();
export const {
  onPacksChange,
  getIndex,
  isDownloaded,
  fetchAvailable,
  downloadPack,
  removePack,
  loadPack,
  rememberSubjects,
  rememberedSubjects,
  prepareOfflineMath,
} = packStore;
