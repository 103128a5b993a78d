// The packs' pictures, kept in the key-value store as data: addresses, one entry per picture name
// (`offline.picture.<name>`), so a pack shows its diagrams without a network. The desktop page has
// no files area of its own, and an <img> shows a data: address as it is.
import { resolveMediaUrl } from '../shell/session/mediaUrl';
import { type KeyValueStore, storage } from '../shell/storage/storage';

export const PICTURE_KEY_PREFIX = 'offline.picture.';
export const PICTURE_TIMEOUT_MS = 30_000;

const pictureKey = (name: string) => PICTURE_KEY_PREFIX + name;

export interface PictureStore {
  /** The names of the pictures kept. */
  stored(): Promise<Set<string>>;
  /** Fetches the picture and keeps it under the name; false when it could not be kept. */
  save(address: string, name: string): Promise<boolean>;
  /** Name to data: address of those kept; a missing one is left out. */
  read(names: readonly string[]): Promise<Record<string, string>>;
  remove(names: readonly string[]): Promise<void>;
}

/** The bytes as base64, in slices small enough for one call of String.fromCharCode. */
export function base64Of(bytes: Uint8Array): string {
  let binary = '';
  for (let at = 0; at < bytes.length; at += 0x8000) {
    binary += String.fromCharCode(...bytes.subarray(at, at + 0x8000));
  }
  return btoa(binary);
}

/** The picture type of a Content-Type header ("image/svg+xml"), or null for anything else. */
export function pictureType(contentType: string | null): string | null {
  const type = (contentType ?? '').split(';', 1)[0]?.trim().toLowerCase() ?? '';
  return /^image\/[a-z0-9.+-]+$/.test(type) ? type : null;
}

interface Dependencies {
  store: KeyValueStore;
  fetch: (url: string, init: RequestInit) => Promise<Response>;
  timeoutMs: number;
}

export function createPictureStore(overrides: Partial<Dependencies> = {}): PictureStore {
  const { store, fetch, timeoutMs }: Dependencies = {
    store: storage,
    fetch: (url, init) => globalThis.fetch(url, init),
    timeoutMs: PICTURE_TIMEOUT_MS,
    ...overrides,
  };

  /** The picture as a data: address; null when the address gives no picture. */
  async function download(address: string): Promise<string | null> {
    const url = resolveMediaUrl(address);
    if (url === null) return null;
    if (url.startsWith('data:')) return pictureType(url.slice(5).split(/[;,]/, 1)[0] ?? '') ? url : null;
    if (!/^https?:\/\//.test(url)) return null;
    const controller = new AbortController();
    const timer = setTimeout(() => {
      controller.abort();
    }, timeoutMs);
    try {
      const response = await fetch(url, { signal: controller.signal });
      const type = pictureType(response.headers.get('content-type'));
      // An error page or another kind of file is no diagram.
      if (!response.ok || type === null) return null;
      return `data:${type};base64,${base64Of(new Uint8Array(await response.arrayBuffer()))}`;
    } finally {
      clearTimeout(timer);
    }
  }

  return {
    async stored() {
      const keys = await store.getAllKeys();
      return new Set(keys.filter((key) => key.startsWith(PICTURE_KEY_PREFIX)).map((key) => key.slice(PICTURE_KEY_PREFIX.length)));
    },
    async save(address, name) {
      try {
        const copy = await download(address);
        if (copy === null) return false;
        await store.setItem(pictureKey(name), copy);
        return true;
      } catch (error) {
        console.warn('[packPictures] A picture was not kept:', address, error);
        return false;
      }
    },
    async read(names) {
      const pairs = await store.multiGet(names.map(pictureKey));
      const copies: Record<string, string> = {};
      for (const [key, value] of pairs) {
        if (value !== null && value.startsWith('data:')) copies[key.slice(PICTURE_KEY_PREFIX.length)] = value;
      }
      return copies;
    },
    async remove(names) {
      if (names.length === 0) return;
      try {
        await store.multiRemove(names.map(pictureKey));
      } catch (error) {
        // A picture left behind costs only space.
        console.warn('[packPictures] Pictures were not removed:', error);
      }
    },
  };
}

export const packPictures = createPictureStore();
