// The front end's one local key-value store of strings. It lives in IndexedDB, which holds far more
// than localStorage's few megabytes (offline packs go here too) and survives restarts of the host.

export interface KeyValueStore {
  getItem(key: string): Promise<string | null>;
  setItem(key: string, value: string): Promise<void>;
  removeItem(key: string): Promise<void>;
  multiGet(keys: readonly string[]): Promise<[string, string | null][]>;
  multiSet(pairs: readonly (readonly [string, string])[]): Promise<void>;
  multiRemove(keys: readonly string[]): Promise<void>;
  getAllKeys(): Promise<string[]>;
}

/** The part of a store that reads, writes and removes one key at a time. */
export type ItemStore = Pick<KeyValueStore, 'getItem' | 'setItem' | 'removeItem'>;

const DATABASE = 'mentorvale';
const OBJECT_STORE = 'kv';

function requestResult<T>(request: IDBRequest<T>): Promise<T> {
  return new Promise((resolve, reject) => {
    request.onsuccess = () => {
      resolve(request.result);
    };
    request.onerror = () => {
      reject(request.error ?? new Error('[storage] request failed'));
    };
  });
}

function transactionDone(transaction: IDBTransaction): Promise<void> {
  return new Promise((resolve, reject) => {
    transaction.oncomplete = () => {
      resolve();
    };
    const fail = () => {
      reject(transaction.error ?? new Error('[storage] transaction aborted'));
    };
    transaction.onerror = fail;
    transaction.onabort = fail;
  });
}

/**
 * A store in the given IndexedDB database. The connection opens on first use; when opening fails
 * it is tried again on the next call, so one bad moment does not disable storage for the run.
 */
export function createIndexedDbStore(
  databaseName = DATABASE,
  factory: () => IDBFactory | undefined = () => globalThis.indexedDB,
): KeyValueStore {
  let opening: Promise<IDBDatabase> | null = null;

  function database(): Promise<IDBDatabase> {
    if (opening) return opening;
    const attempt = new Promise<IDBDatabase>((resolve, reject) => {
      const indexedDb = factory();
      if (!indexedDb) {
        reject(new Error('[storage] IndexedDB is not available'));
        return;
      }
      const request = indexedDb.open(databaseName, 1);
      request.onupgradeneeded = () => {
        request.result.createObjectStore(OBJECT_STORE);
      };
      request.onsuccess = () => {
        const db = request.result;
        // Another page upgrading the database asks us to let go; the next call reopens.
        db.onversionchange = () => {
          db.close();
          opening = null;
        };
        db.onclose = () => {
          opening = null;
        };
        resolve(db);
      };
      request.onerror = () => {
        reject(request.error ?? new Error('[storage] could not open the database'));
      };
      request.onblocked = () => {
        reject(new Error('[storage] opening the database is blocked'));
      };
    });
    opening = attempt;
    attempt.catch(() => {
      if (opening === attempt) opening = null;
    });
    return attempt;
  }

  async function read<T>(work: (store: IDBObjectStore) => Promise<T>): Promise<T> {
    const db = await database();
    const transaction = db.transaction(OBJECT_STORE, 'readonly');
    return work(transaction.objectStore(OBJECT_STORE));
  }

  async function write(work: (store: IDBObjectStore) => void): Promise<void> {
    const db = await database();
    const transaction = db.transaction(OBJECT_STORE, 'readwrite');
    const done = transactionDone(transaction);
    work(transaction.objectStore(OBJECT_STORE));
    await done;
  }

  const asText = (value: unknown): string | null => (typeof value === 'string' ? value : null);

  return {
    getItem: (key) => read(async (store) => asText(await requestResult(store.get(key)))),
    setItem: (key, value) =>
      write((store) => {
        store.put(value, key);
      }),
    removeItem: (key) =>
      write((store) => {
        store.delete(key);
      }),
    multiGet: (keys) =>
      read((store) =>
        Promise.all(keys.map(async (key): Promise<[string, string | null]> => [key, asText(await requestResult(store.get(key)))])),
      ),
    multiSet: (pairs) =>
      write((store) => {
        for (const [key, value] of pairs) store.put(value, key);
      }),
    multiRemove: (keys) =>
      write((store) => {
        for (const key of keys) store.delete(key);
      }),
    getAllKeys: () =>
      read(async (store) => (await requestResult(store.getAllKeys())).filter((key) => typeof key === 'string')),
  };
}

/** The application's store. Callers use it through this object, so tests can make any call fail. */
export const storage: KeyValueStore = createIndexedDbStore();

const pendingUpdates = new Map<string, Promise<unknown>>();

/**
 * Read-modify-write of one key. Updates of the same key run one after another, each seeing the
 * value the previous one wrote, so overlapping callers never lose each other's changes. The update
 * gets the stored text (null when absent) and answers the new text, or null to remove the key.
 * Resolves with what was written; a failure reaches only this caller and the next update still runs.
 */
export function updateItem(
  key: string,
  update: (current: string | null) => string | null | Promise<string | null>,
  store: ItemStore = storage,
): Promise<string | null> {
  const previous = pendingUpdates.get(key) ?? Promise.resolve();
  const run = previous
    .catch(() => undefined)
    .then(async () => {
      const next = await update(await store.getItem(key));
      if (next === null) await store.removeItem(key);
      else await store.setItem(key, next);
      return next;
    });
  pendingUpdates.set(key, run);
  const forget = () => {
    if (pendingUpdates.get(key) === run) pendingUpdates.delete(key);
  };
  run.then(forget, forget);
  return run;
}
