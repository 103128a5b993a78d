// Lesson records and the rules that turn a lesson into video-site addresses, lengths, resume
// starts and the records the resume store and the activity tracker receive.
import { type Id, idText } from '../../../shell/ids';
import type { ActivityEvent } from '../../../shell/storage/activityTracker';
import type { MediaPositionInput } from '../../../shell/storage/resumeStore';
import { YOUTUBE_THUMBNAIL_BASE_URL, YOUTUBE_WATCH_BASE_URL } from '../../../shell/session/config';

export interface VideoLesson {
  id: Id;
  title: string;
  description?: string;
  youtubeUrl?: string;
  duration?: number;
}

export const PLAYER_STATES = {
  UNSTARTED: 'unstarted',
  ENDED: 'ended',
  PLAYING: 'playing',
  PAUSED: 'paused',
  BUFFERING: 'buffering',
  VIDEO_CUED: 'video cued',
} as const;

const STATE_NAMES: Record<number, string> = {
  [-1]: PLAYER_STATES.UNSTARTED,
  0: PLAYER_STATES.ENDED,
  1: PLAYER_STATES.PLAYING,
  2: PLAYER_STATES.PAUSED,
  3: PLAYER_STATES.BUFFERING,
  5: PLAYER_STATES.VIDEO_CUED,
};

/** The name of the player's numeric state; an unknown code as its decimal text. */
export function stateName(code: number): string {
  return STATE_NAMES[code] ?? String(code);
}

export const isAvailable = (lesson: Pick<VideoLesson, 'youtubeUrl'>): boolean => typeof lesson.youtubeUrl === 'string' && lesson.youtubeUrl.trim() !== '';

const BARE_ID = /^[A-Za-z0-9_-]{11}$/;
// The first marker directly followed by 11 id characters; more may follow, only 11 are taken.
const MARKED_ID = /(?:youtu\.be\/|\/embed\/|\/shorts\/|\/live\/|\/v\/|\/e\/|[?&]v=)([A-Za-z0-9_-]{11})/;

/** The video id a lesson address (or bare id) holds, or null. */
export function youTubeId(value: unknown): string | null {
  if (typeof value !== 'string' && typeof value !== 'number') return null;
  const text = String(value).trim();
  if (text === '') return null;
  if (BARE_ID.test(text)) return text;
  return MARKED_ID.exec(text)?.[1] ?? null;
}

/** The medium picture first, then the larger one. */
export function thumbnailUrls(id: string | null, base = YOUTUBE_THUMBNAIL_BASE_URL): string[] {
  if (!id) return [];
  return [`${base}/vi/${id}/mqdefault.jpg`, `${base}/vi/${id}/hqdefault.jpg`];
}

export function watchUrl(id: string | null, start = 0, base = YOUTUBE_WATCH_BASE_URL): string | null {
  if (!id) return null;
  const address = `${base}/watch?v=${id}`;
  return start > 5 ? `${address}&t=${String(Math.floor(start))}s` : address;
}

const twoDigits = (value: number): string => String(value).padStart(2, '0');

/** "m:ss" or "h:mm:ss"; null for nothing to show. */
export function videoLength(seconds: unknown): string | null {
  const number = Number(seconds);
  const whole = Number.isFinite(number) ? Math.floor(number) : 0;
  if (whole <= 0) return null;
  const h = Math.floor(whole / 3600);
  const m = Math.floor((whole % 3600) / 60);
  const s = whole % 60;
  return h === 0 ? `${String(m)}:${twoDigits(s)}` : `${String(h)}:${twoDigits(m)}:${twoDigits(s)}`;
}

/** The key of a lesson's resume point: its id, else its video id, else its address. */
export function lessonItemId(lesson: Pick<VideoLesson, 'id' | 'youtubeUrl'>): string {
  // Lessons come from the backend, where an id can be missing despite the type.
  const id = lesson.id as Id | null | undefined;
  if (id !== undefined && id !== null && idText(id) !== '') return idText(id);
  return youTubeId(lesson.youtubeUrl) ?? lesson.youtubeUrl ?? '';
}

const finiteOr = (value: unknown, fallback: number): number => (typeof value === 'number' && Number.isFinite(value) ? value : fallback);

export interface ResumeStart {
  start: number;
  furthest: number;
}

/**
 * Where a lesson starts from its stored point: a position above 10 s, unless it lies within the
 * last 15 s of the length (the stored total, else the lesson's duration; unknown means no limit).
 */
export function resumeStart(point: { position?: unknown; total?: unknown; progress?: unknown } | null | undefined, lessonDuration: unknown): ResumeStart {
  const p = finiteOr(point?.position, 0);
  const storedTotal = finiteOr(point?.total, 0);
  const total = storedTotal > 0 ? storedTotal : Math.max(0, finiteOr(lessonDuration, 0));
  const start = p > 10 && (total === 0 || p < total - 15) ? Math.floor(p) : 0;
  return { start, furthest: Math.max(start, finiteOr(point?.progress, 0) * total) };
}

export function resumeBannerText(start: number): string {
  return `Picks up at ${videoLength(start) ?? '0:00'}, where you stopped.`;
}

/** What the lesson player knows about one showing of a lesson. */
export interface ViewingRecord {
  position: number;
  duration: number;
  furthest: number;
  watched: number;
  playingSince: number | null;
  ended: boolean;
}

export function newViewing(lesson: Pick<VideoLesson, 'duration'>): ViewingRecord {
  return { position: 0, duration: Math.max(0, finiteOr(lesson.duration, 0)), furthest: 0, watched: 0, playingSince: null, ended: false };
}

/** The record with the running playing span (ms clock) added to `watched` and closed. */
export function closeSpan(record: ViewingRecord, now: number): ViewingRecord {
  if (record.playingSince === null) return record;
  return { ...record, watched: record.watched + Math.max(0, now - record.playingSince) / 1000, playingSince: null };
}

/** The record after a played-to-the-end event: complete, back at the start. */
export function endViewing(record: ViewingRecord): ViewingRecord {
  return { ...record, ended: true, position: 0, furthest: record.duration > 0 ? record.duration : record.furthest };
}

/** A time read from the player folded into the record. */
export function readTime(record: ViewingRecord, time: unknown, duration: unknown): ViewingRecord {
  let next = record;
  if (typeof time === 'number' && Number.isFinite(time)) next = { ...next, position: time, furthest: Math.max(next.furthest, time) };
  if (typeof duration === 'number' && Number.isFinite(duration) && duration > 0) next = { ...next, duration };
  return next;
}

/**
 * The resume point saved for the record. A lesson played to its end keeps its point, at the
 * start and complete, so its watched share stays on the lists.
 */
export function savedPosition(lesson: VideoLesson, record: ViewingRecord): MediaPositionInput {
  const total = Math.floor(record.duration);
  return {
    kind: 'video',
    itemId: lessonItemId(lesson),
    title: lesson.title,
    position: record.ended ? 0 : Math.floor(record.position),
    total: total > 0 ? total : null,
    progress: record.ended ? 1 : record.duration > 0 ? record.furthest / record.duration : null,
    url: lesson.youtubeUrl,
    params: { video: lesson },
  };
}

/** The viewing sent to the tracker on close, or null when nothing was watched. */
export function viewingVisit(lesson: VideoLesson, record: ViewingRecord): ActivityEvent | null {
  if (record.watched <= 0 && record.position <= 0) return null;
  const position = Math.floor(record.position);
  const total = Math.floor(record.duration);
  return {
    kind: 'video',
    itemId: lessonItemId(lesson),
    title: lesson.title,
    seconds: record.watched,
    position: record.ended ? 0 : position > 0 ? position : null,
    total: total > 0 ? total : null,
    progress: record.ended ? 1 : record.duration > 0 ? Math.min(1, record.furthest / record.duration) : null,
    url: lesson.youtubeUrl,
  };
}

/** The first available lesson after the current one in the playlist, or null. */
export function nextLesson(playlist: readonly VideoLesson[], current: VideoLesson): VideoLesson | null {
  const at = playlist.findIndex((lesson) => lessonItemId(lesson) === lessonItemId(current));
  if (at < 0) return null;
  return playlist.slice(at + 1).find(isAvailable) ?? null;
}

export function lessonPosition(playlist: readonly VideoLesson[], current: VideoLesson): string | null {
  if (playlist.length <= 1) return null;
  const at = playlist.findIndex((lesson) => lessonItemId(lesson) === lessonItemId(current));
  return at < 0 ? null : `Lesson ${String(at + 1)} of ${String(playlist.length)}`;
}

/** The record once the stored point is known: at the start second, with the furthest reached. */
export function viewingRecordOf(record: ViewingRecord, lesson: Pick<VideoLesson, 'duration'>, resume: ResumeStart): ViewingRecord {
  const fresh = record.watched === 0 && record.playingSince === null ? newViewing(lesson) : record;
  return { ...fresh, position: resume.start, furthest: Math.max(resume.start, resume.furthest) };
}
