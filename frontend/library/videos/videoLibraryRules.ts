// The video library's plain rules: reading the backend's replies, the counts and meta lines, the
// grid, the searches, each lesson row's state line, and the subject-topic cards with their
// embedded page.
import { type Id, idText } from '../../shell/ids';
import { isRecord, type JsonRecord, nonEmptyText, numberOrZero } from '../../shell/json';
import { YOUTUBE_EMBED_BASE_URL, YOUTUBE_THUMBNAIL_BASE_URL } from '../../shell/session/config';
import { plural } from '../../shell/words';
import { isAvailable, lessonItemId, type VideoLesson, videoLength, youTubeId } from './player/videoRules';

export interface VideoSubject {
  id: Id;
  name: string;
  videoCount: unknown;
  topicCount?: unknown;
  description?: string;
}

export interface VideoTopic {
  id: Id;
  title: string;
  description?: string;
  videos: VideoLesson[];
}

const listOf = (value: unknown): JsonRecord[] => (Array.isArray(value) ? value.filter(isRecord) : []);

const idOf = (value: unknown): Id => (typeof value === 'number' && Number.isFinite(value) ? value : typeof value === 'string' ? value : '');

const textOf = (value: unknown): string => (typeof value === 'string' ? value : typeof value === 'number' ? String(value) : '');

/** The subjects of GET "/video-subjects"; anything but a list is none. */
export function videoSubjectsFrom(reply: unknown): VideoSubject[] {
  return listOf(reply).map((item) => {
    const subject: VideoSubject = { id: idOf(item.id), name: textOf(item.name), videoCount: item.videoCount };
    if (item.topicCount !== undefined && item.topicCount !== null) subject.topicCount = item.topicCount;
    const description = nonEmptyText(item.description);
    if (description !== undefined) subject.description = description;
    return subject;
  });
}

/** Lessons from a reply list; entries that are not records are dropped. */
export function lessonsFrom(reply: unknown): VideoLesson[] {
  return listOf(reply).map((item) => {
    const lesson: VideoLesson = { id: idOf(item.id), title: textOf(item.title) };
    const description = nonEmptyText(item.description);
    if (description !== undefined) lesson.description = description;
    if (typeof item.youtubeUrl === 'string') lesson.youtubeUrl = item.youtubeUrl;
    if (typeof item.duration === 'number' && Number.isFinite(item.duration)) lesson.duration = item.duration;
    return lesson;
  });
}

function topicOf(item: JsonRecord, videos: unknown): VideoTopic {
  const topic: VideoTopic = { id: idOf(item.id), title: textOf(item.title), videos: lessonsFrom(videos) };
  const description = nonEmptyText(item.description);
  if (description !== undefined) topic.description = description;
  return topic;
}

/** The topics of a subject's library reply: its `topics` when a list, each with its `videos`. */
export function topicsFromLibrary(reply: unknown): VideoTopic[] {
  return listOf(isRecord(reply) ? reply.topics : undefined).map((item) => topicOf(item, item.videos));
}

/** The topics of GET "/video-topics", still without lessons. */
export function topicsFromList(reply: unknown): VideoTopic[] {
  return listOf(reply).map((item) => topicOf(item, []));
}

const count = (value: unknown): number => Math.max(0, Math.floor(numberOrZero(value)));

export function totalLessonCount(subjects: readonly VideoSubject[]): number {
  return subjects.reduce((sum, subject) => sum + count(subject.videoCount), 0);
}

export function librarySubtitle(subjects: readonly VideoSubject[]): string {
  const total = totalLessonCount(subjects);
  return total > 0 ? `${plural(total, 'free lesson')} on YouTube` : 'Free lessons, subject by subject';
}

/** A subject card's meta line. */
export function subjectMeta(subject: VideoSubject): string {
  if (subject.topicCount === undefined) return subject.description ?? 'Video lessons';
  const videos = count(subject.videoCount);
  return videos > 0 ? `${plural(count(subject.topicCount), 'topic')} · ${plural(videos, 'video')}` : 'Videos coming soon';
}

export const subjectLabel = (subject: VideoSubject): string => `${subject.name}. ${subjectMeta(subject)}`;

export function gridColumns(windowWidth: number): number {
  if (windowWidth >= 1100) return 4;
  return windowWidth >= 760 ? 3 : 2;
}

/** How many blank cards fill the last row. */
export function blanksAfter(items: number, columns: number): number {
  const rest = items % columns;
  return rest === 0 ? 0 : columns - rest;
}

export function searchSubjects(subjects: readonly VideoSubject[], query: string): readonly VideoSubject[] {
  const wanted = query.trim().toLowerCase();
  return wanted === '' ? subjects : subjects.filter((subject) => subject.name.toLowerCase().includes(wanted));
}

export const SEARCH_SHOWN_ABOVE = 4;

export function emptyLibraryWords(query: string): { title: string; line: string } {
  return query.trim() !== '' ? { title: 'No subject by that name', line: 'Try another name.' } : { title: 'Video lessons are on the way', line: 'Pull down to check again later.' };
}

export interface RowState {
  text: string;
  /** Drawn in the subject's colour. */
  coloured: boolean;
}

/** A lesson row's state line from its watched share. */
export function rowState(available: boolean, share: number | undefined): RowState {
  const watched = typeof share === 'number' && Number.isFinite(share) ? share : 0;
  if (!available) return { text: 'Not available yet', coloured: false };
  if (watched >= 0.97) return { text: 'Watched', coloured: true };
  if (watched > 0.02) return { text: `${String(Math.round(100 * watched))}% watched`, coloured: true };
  return { text: 'Tap to play', coloured: false };
}

export const shareOf = (progress: Readonly<Record<string, number>>, lesson: VideoLesson): number => progress[lessonItemId(lesson)] ?? 0;

export function lessonLabel(lesson: VideoLesson): string {
  const length = videoLength(lesson.duration);
  return length ? `Play ${lesson.title}, ${length}` : `Play ${lesson.title}`;
}

export function topicLine(topic: VideoTopic): string {
  const lessons = topic.videos.length > 0 ? plural(topic.videos.length, 'lesson') : 'Lessons coming soon';
  return topic.description ? `${lessons} · ${topic.description}` : lessons;
}

export function topicsHeadLine(topics: readonly VideoTopic[]): string {
  const lessons = topics.reduce((sum, topic) => sum + topic.videos.length, 0);
  return `${plural(topics.length, 'topic')} · ${plural(lessons, 'lesson')}`;
}

/** The first available lesson of the first topic that has one, with that topic. */
export function firstPlayable(topics: readonly VideoTopic[]): { topic: VideoTopic; lesson: VideoLesson } | null {
  for (const topic of topics) {
    const lesson = topic.videos.find(isAvailable);
    if (lesson) return { topic, lesson };
  }
  return null;
}

export const someUnavailable = (topics: readonly VideoTopic[]): boolean => topics.some((topic) => topic.videos.some((lesson) => !isAvailable(lesson)));

// The subject-topic cards, whose videos play in the video site's own embedded page.

export interface SubjectVideoCard {
  id: string;
  title: string;
  description: string;
  url: string;
  videoId: string;
  thumbnail: string;
}

const SHORT_LINK = /(?:^|\/\/|\.)youtu\.be\/([^?&#]+)/;
const V_PARAM = /[?&]v=([^&#]+)/;
const MAIN_SITE_EMBED = /(?:^|\/\/|\.)youtube\.com\/embed\/([^?&#]+)/;

/** The id these cards take from a topic's address: after the short link, a "v=", or the embed path. */
export function subjectVideoId(url: unknown): string | null {
  if (typeof url !== 'string') return null;
  const found = SHORT_LINK.exec(url)?.[1] ?? V_PARAM.exec(url)?.[1] ?? MAIN_SITE_EMBED.exec(url)?.[1];
  // The id goes into the embed page's address, so only a well-formed id passes.
  return found === undefined ? null : youTubeId(found) === found ? found : null;
}

export function subjectVideoCards(reply: unknown, thumbnailBase = YOUTUBE_THUMBNAIL_BASE_URL): SubjectVideoCard[] {
  const cards: SubjectVideoCard[] = [];
  for (const item of listOf(reply)) {
    const videoId = subjectVideoId(item.videoUrl);
    if (videoId === null) continue;
    cards.push({
      id: idText(idOf(item._id)),
      title: nonEmptyText(item.title) ?? 'Untitled Topic',
      description: nonEmptyText(item.content) ?? nonEmptyText(item.description) ?? 'No description available.',
      url: textOf(item.videoUrl),
      videoId,
      thumbnail: `${thumbnailBase}/vi/${videoId}/mqdefault.jpg`,
    });
  }
  return cards;
}

export function searchCards(cards: readonly SubjectVideoCard[], query: string): readonly SubjectVideoCard[] {
  const wanted = query.toLowerCase();
  return wanted === '' ? cards : cards.filter((card) => card.title.toLowerCase().includes(wanted));
}

export function embedPageUrl(videoId: string, base = YOUTUBE_EMBED_BASE_URL): string {
  return `${base}/embed/${videoId}?autoplay=1&rel=0&modestbranding=1&controls=1&showinfo=0&fs=1&playsinline=1`;
}
