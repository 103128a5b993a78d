// Downloaded subject packs: the index, downloads in stages, removal, loading for a quiz, the
// subject list kept for offline use, and the offline maths files.
import { apiClient } from '../shell/apiClient';
import { type Id, idText, pathId } from '../shell/ids';
import { isRecord, type JsonRecord, nonEmptyText, parseJson } from '../shell/json';
import { OFFLINE_FILE_PREFIX, offlineStore } from '../shell/offlineStore';
import { type KeyValueStore, storage, updateItem } from '../shell/storage';
import { ensureOfflineMathAssets } from './mathAssets';
import {
  bankSummary,
  countMismatch,
  EMPTY_DOWNLOAD_MESSAGE,
  indexFrom,
  localImageName,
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
  done: number;
  total: number;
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
  files: typeof offlineStore;
  store: KeyValueStore;
  mathAssets: () => Promise<unknown>;
  now: () => Date;
}

export function createPackStore(overrides: Partial<Dependencies> = {}) {
  const { api, files, store, mathAssets, now }: Dependencies = {
    api: apiClient,
    files: offlineStore,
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
  let held: PackIndex | null = null;
  let reading: Promise<PackIndex> | null = null;

  function onPacksChange(listener: (index: PackIndex) => void): () => void {
    listeners.add(listener);
    return () => {
      listeners.delete(listener);
    };
  }

  function getIndex(): Promise<PackIndex> {
    if (held) return Promise.resolve(held);
    reading ??= files.readJSON(INDEX_FILE).then((stored) => {
      reading = null;
      // A write that finished while the file was being read holds the newer index.
      held ??= indexFrom(stored);
      return held;
    });
    return reading;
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
    for (const listener of [...listeners]) {
      try {
        listener(next);
      } catch (error) {
        // The index is written; one screen's trouble must not fail the download.
        console.warn('[packStore] An index listener failed:', error);
      }
    }
    return next;
  }

  async function isDownloaded(subjectId: Id): Promise<boolean> {
    return Object.hasOwn(await getIndex(), idText(subjectId));
  }

  async function fetchAvailable(): Promise<{ packs: AvailablePack[] }> {
    const { data } = await api.get('/questions/offline-packs');
    const rows = isRecord(data) && Array.isArray(data.packs) ? (data.packs as unknown[]) : [];
    return { packs: rows.filter(isRecord).map(availablePack).filter((pack) => pack !== null) };
  }

  async function savePictures(addresses: readonly string[], report: (progress: DownloadProgress) => void): Promise<Record<string, string>> {
    const local: Record<string, string> = {};
    let next = 0;
    let done = 0;
    report({ stage: 'pictures', done: 0, total: addresses.length });
    const worker = async () => {
      while (next < addresses.length) {
        const address = addresses[next] as string;
        next += 1;
        // A picture that cannot be copied keeps its remote address.
        const copy = await files.saveImage(address, localImageName(address)).catch(() => null);
        if (copy) local[address] = copy;
        done += 1;
        report({ stage: 'pictures', done, total: addresses.length });
      }
    };
    await Promise.all(Array.from({ length: Math.min(PICTURE_WORKERS, addresses.length) }, worker));
    return local;
  }

  /** Writes the pack and its entry; a failed write puts the previous pack back and keeps its entry. */
  async function savePack(key: string, pack: JsonRecord, entryOf: (bytes: number) => OfflinePackEntry): Promise<OfflinePackEntry> {
    const fileKey = OFFLINE_FILE_PREFIX + packFile(key);
    let previous: string | null = null;
    try {
      previous = await store.getItem(fileKey);
    } catch {
      // Nothing to put back if the write fails.
    }
    let bytes: number;
    try {
      bytes = await files.writeJSON(packFile(key), pack);
    } catch (error) {
      console.warn('[packStore] Could not store the pack:', error);
      throw writeFailure(error);
    }
    const entry = entryOf(bytes);
    try {
      await changeIndex((index) => {
        index[key] = entry;
      });
    } catch (error) {
      console.warn('[packStore] Could not store the pack index:', error);
      try {
        if (previous === null) await store.removeItem(fileKey);
        else await store.setItem(fileKey, previous);
      } catch {
        // The index still names the previous download; loading checks the file it finds.
      }
      throw writeFailure(error);
    }
    dropLoaded(key);
    return entry;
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
    const local = await savePictures(addresses, report);
    // In order of first appearance, not in the order the workers finished.
    const imageNames = addresses.filter((address) => Object.hasOwn(local, address)).map(localImageName);
    return savePack(key, { ...data, local }, (bytes) => ({
      subjectId: Number(subjectId),
      name: nonEmptyText(data.name) ?? '',
      version: typeof data.version === 'string' || typeof data.version === 'number' ? data.version : null,
      count: questions.length,
      formatVersion: OFFLINE_PACK_FORMAT_VERSION,
      savedAt: now().toISOString(),
      bytes,
      images: imageNames.length,
      imageNames,
      bank: bankSummary(questions),
    }));
  }

  /** Deletes the pack, its pictures that no other pack uses, and its entry. */
  async function removePack(subjectId: Id): Promise<void> {
    const key = idText(subjectId);
    await files.remove(packFile(key));
    dropLoaded(key);
    let unused: string[] = [];
    await changeIndex((index) => {
      const names = index[key]?.imageNames ?? [];
      Reflect.deleteProperty(index, key);
      const kept = new Set(Object.values(index).flatMap((entry) => (Array.isArray(entry.imageNames) ? entry.imageNames : [])));
      unused = names.filter((name) => !kept.has(name));
    });
    if (unused.length > 0) await files.removeImages(unused);
  }

  /** The stored pack with its pictures mapped to local copies; null when there is none. */
  async function loadPack(subjectId: Id): Promise<JsonRecord | null> {
    const key = idText(subjectId);
    const known = loaded.get(key);
    if (known) return known;
    const drop = drops.get(key);
    const stored = await files.readJSON(packFile(key));
    if (!isRecord(stored) || !Array.isArray(stored.questions)) return null;
    const pack = withLocalPictures(stored);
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
