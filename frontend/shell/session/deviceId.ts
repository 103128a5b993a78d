import { storage } from '../storage/storage';

export const DEVICE_ID_KEY = 'device_id';

/** A random version-4 UUID in lower case. */
export function randomUuid(fillRandom: (bytes: Uint8Array) => void = (bytes) => crypto.getRandomValues(bytes)): string {
  const bytes = new Uint8Array(16);
  fillRandom(bytes);
  bytes[6] = ((bytes[6] ?? 0) & 0x0f) | 0x40;
  bytes[8] = ((bytes[8] ?? 0) & 0x3f) | 0x80;
  const hex = [...bytes].map((byte) => byte.toString(16).padStart(2, '0')).join('');
  return `${hex.slice(0, 8)}-${hex.slice(8, 12)}-${hex.slice(12, 16)}-${hex.slice(16, 20)}-${hex.slice(20)}`;
}

let lookup: Promise<string> | null = null;

/**
 * The device's id, made and stored on first use. Every caller shares one lookup, so calls that
 * overlap on a new device store one id; a failed lookup is forgotten and the next call tries again.
 */
export function getDeviceId(): Promise<string> {
  if (lookup) return lookup;
  const attempt = (async () => {
    const stored = await storage.getItem(DEVICE_ID_KEY);
    if (stored) return stored;
    const id = randomUuid();
    await storage.setItem(DEVICE_ID_KEY, id);
    return id;
  })();
  lookup = attempt;
  attempt.catch(() => {
    if (lookup === attempt) lookup = null;
  });
  return attempt;
}
