// The rules of the resume store, free of storage: merging a saved position, keeping the newest 30,
// listing what can be carried on with, and when a quiz snapshot has expired.
import { type Id, idText } from '../ids';
import { isRecord, numberOrZero } from '../json';

export type MediaKind = 'pdf' | 'video';

/** Where the student stopped in a document or a video. */
export interface MediaResumePoint {
  kind: string;
  itemId: string;
  title: string;
  /** Page (documents) or whole second (videos). */
  position: number;
  total: number | null;
  /** The furthest share reached, 0..1; never lowered by a later save. */
  progress: number;
  url: string | null;
  /** The route parameters that reopen the item. */
  params: Record<string, unknown> | null;
  updatedAt: number;
}

export interface MediaPositionInput {
  kind: string;
  itemId: Id | null | undefined;
  title?: string | null;
  position?: number | null;
  total?: number | null;
  progress?: unknown;
  url?: string | null;
  params?: Record<string, unknown> | null;
}

/** A position the backend remembers for the account; it never carries route parameters. */
export interface RemoteResumePoint {
  kind: string;
  itemId: Id;
  title?: string | null;
  position?: number | null;
  total?: number | null;
  progress?: unknown;
  url?: string | null;
  /** ISO time. */
  updatedAt?: string | null;
}

export type MediaEntries = Record<string, MediaResumePoint>;

export const MAX_MEDIA_ENTRIES = 30;
export const SNAPSHOT_LIFETIME_MS = 7 * 24 * 60 * 60 * 1000;
/** From this share on, an item counts as finished and is not offered again. */
export const FINISHED_PROGRESS = 0.97;

export function entryKey(kind: string, itemId: Id): string {
  return `${kind}:${idText(itemId)}`;
}

const given = <T>(value: T | null | undefined): value is T => value !== null && value !== undefined;

/** The stored map, keeping only entries that are records. */
export function mediaEntriesFrom(stored: unknown): MediaEntries {
  if (!isRecord(stored)) return {};
  return Object.fromEntries(Object.entries(stored).filter(([, entry]) => isRecord(entry))) as MediaEntries;
}

/** The new entry for a save: every value passed wins over the old one, except that progress only grows. */
export function mergeMediaPoint(old: Partial<MediaResumePoint> | undefined, input: MediaPositionInput & { itemId: Id }, now: number): MediaResumePoint {
  const before = old ?? {};
  return {
    kind: input.kind,
    itemId: idText(input.itemId),
    title: input.title || before.title || '',
    position: given(input.position) ? input.position : (before.position ?? 0),
    total: given(input.total) ? input.total : (before.total ?? null),
    progress: Math.max(numberOrZero(input.progress), numberOrZero(before.progress)),
    url: input.url ?? before.url ?? null,
    params: input.params ?? before.params ?? null,
    updatedAt: now,
  };
}

const newestFirst = (a: MediaResumePoint, b: MediaResumePoint) => numberOrZero(b.updatedAt) - numberOrZero(a.updatedAt);

/** The newest entries, at most 30, under their keys. */
export function keepNewest(entries: MediaEntries, limit = MAX_MEDIA_ENTRIES): MediaEntries {
  const kept = Object.entries(entries)
    .sort(([, a], [, b]) => newestFirst(a, b))
    .slice(0, limit);
  return Object.fromEntries(kept);
}

/** Each stored item of a kind with its share done: progress, or position over total when further. */
export function mediaProgress(entries: MediaEntries, kind: string): Record<string, number> {
  const shares: Record<string, number> = {};
  for (const entry of Object.values(entries)) {
    if (entry.kind !== kind) continue;
    const total = numberOrZero(entry.total);
    const byPosition = total > 0 ? numberOrZero(entry.position) / total : 0;
    shares[entry.itemId] = Math.min(1, Math.max(numberOrZero(entry.progress), byPosition));
  }
  return shares;
}

/** What the student can carry on with, newest first: this device's entries win over the account's. */
export function resumableMedia(entries: MediaEntries, remote: readonly RemoteResumePoint[]): MediaResumePoint[] {
  const all: MediaEntries = { ...entries };
  for (const point of remote) {
    if (!isRecord(point) || !point.kind || !given(point.itemId)) continue;
    const key = entryKey(point.kind, point.itemId);
    if (key in all) continue;
    const updatedAt = point.updatedAt ? Date.parse(point.updatedAt) : 0;
    all[key] = {
      kind: point.kind,
      itemId: idText(point.itemId),
      title: point.title ?? '',
      position: point.position ?? 0,
      total: point.total ?? null,
      progress: numberOrZero(point.progress),
      url: point.url ?? null,
      params: null,
      updatedAt: Number.isFinite(updatedAt) ? updatedAt : 0,
    };
  }
  return Object.values(all)
    .filter((entry) => numberOrZero(entry.position) > 0 && numberOrZero(entry.progress) < FINISHED_PROGRESS && Boolean(entry.params ?? entry.url))
    .sort(newestFirst);
}

/** A snapshot more than 7 days old has expired; one without a save time counts as saved at 0. */
export function snapshotExpired(savedAt: unknown, now: number): boolean {
  return now - numberOrZero(savedAt) > SNAPSHOT_LIFETIME_MS;
}
