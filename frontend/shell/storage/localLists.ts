// The lists seeded on the device at first start, and the removal of an older layout's caches.
import type { IconName } from '../widgets/Icon';
import type { KeyValueStore } from './storage';

export interface LocalSubject {
  key: string;
  title: string;
  icon: IconName;
  color: string;
}

export interface LocalVideo {
  id: string;
  videoId: string;
  title: string;
  subject: string;
}

export interface LocalLists {
  subjects: LocalSubject[];
  videos: LocalVideo[];
  activities: unknown[];
  questions: unknown[];
}

export const SEEDED_KEY = 'is_seeded';
export const LIST_KEYS = ['subjects', 'videos', 'activities', 'questions'] as const;

export const SEED: LocalLists = {
  subjects: [
    { key: 'mathematics', title: 'Mathematics', icon: 'calculator', color: '#FFC107' },
    { key: 'chemistry', title: 'Chemistry', icon: 'flask', color: '#FF9800' },
    { key: 'physics', title: 'Physics', icon: 'magnet', color: '#FF5722' },
    { key: 'english', title: 'English', icon: 'book', color: '#8BC34A' },
  ],
  // One sample entry; the video library comes from the backend.
  videos: [{ id: 'math1', videoId: 'M7lc1UVf-VE', title: 'Mathematics Video 1', subject: 'mathematics' }],
  activities: [],
  questions: [],
};

const OLD_QUESTION_CACHE = /^questions_\d+_\d+$/;

/** Keys of the older layout's question caches, such as "questions_3_2019". */
export function isOldQuestionCache(key: string): boolean {
  return OLD_QUESTION_CACHE.test(key);
}

function listFrom(text: string | null | undefined): unknown[] {
  if (!text) return [];
  try {
    const parsed: unknown = JSON.parse(text);
    return Array.isArray(parsed) ? (parsed as unknown[]) : [];
  } catch {
    return [];
  }
}

/** Removes old caches, seeds the lists once, then reads them (a missing list is empty). */
export async function prepareLocalLists(store: Pick<KeyValueStore, 'getAllKeys' | 'multiRemove' | 'getItem' | 'multiSet' | 'multiGet'>): Promise<LocalLists> {
  const old = (await store.getAllKeys()).filter(isOldQuestionCache);
  if (old.length > 0) await store.multiRemove(old);
  if ((await store.getItem(SEEDED_KEY)) !== 'true') {
    await store.multiSet([...LIST_KEYS.map((key) => [key, JSON.stringify(SEED[key])] as const), [SEEDED_KEY, 'true']]);
  }
  const read = new Map(await store.multiGet(LIST_KEYS));
  return {
    subjects: listFrom(read.get('subjects')) as LocalSubject[],
    videos: listFrom(read.get('videos')) as LocalVideo[],
    activities: listFrom(read.get('activities')),
    questions: listFrom(read.get('questions')),
  };
}
