import { apiClient } from '../session/apiClient';
import { type Id, idText } from '../ids';
import { isRecord, numberOrZero, parseJson } from '../json';
import { pageVisibility, type VisibilitySource } from '../pageVisibility';
import type { RemoteResumePoint } from './resumeRules';
import { updateItem, storage } from './storage';

export type { RemoteResumePoint } from './resumeRules';

export const ACTIVITY_QUEUE_KEY = 'activity.queue';
export const MAX_QUEUED_EVENTS = 300;
export const EVENTS_PER_REQUEST = 50;
export const FLUSH_DELAY_MS = 3000;
const MIN_SECONDS = 5;

/** One studied item, as a caller reports it. Fields beyond these travel unchanged. */
export interface ActivityEvent {
  kind: string;
  itemId: Id | null | undefined;
  title?: string;
  seconds?: unknown;
  count?: number;
  position?: number | null;
  total?: number | null;
  progress?: number | null;
  url?: string;
  subjectId?: Id;
  [field: string]: unknown;
}

export interface QueuedActivityEvent extends ActivityEvent {
  itemId: string;
  seconds: number;
  /** ISO time at which the event was queued. */
  at: string;
}

/** The event as it is queued, or null when it is not worth keeping. */
export function queuedEvent(event: ActivityEvent, at: string): QueuedActivityEvent | null {
  const { itemId } = event;
  if (!event.kind || itemId === null || itemId === undefined) return null;
  const seconds = Math.round(numberOrZero(event.seconds));
  if (seconds < MIN_SECONDS && !(numberOrZero(event.count) > 0)) return null;
  return { ...event, itemId: idText(itemId), seconds, at };
}

/** The stored queue; anything that is not a list reads as empty. */
export function queueFrom(text: string | null): QueuedActivityEvent[] {
  const stored = parseJson(text);
  return Array.isArray(stored) ? stored.filter(isRecord).map((event) => event as QueuedActivityEvent) : [];
}

/** The queue as text, keeping only the newest 300 events. */
const queueText = (queue: readonly QueuedActivityEvent[]) => JSON.stringify(queue.slice(-MAX_QUEUED_EVENTS));

interface Dependencies {
  api: Pick<typeof apiClient, 'get' | 'post'>;
  visibility: VisibilitySource;
}

export function createActivityTracker(overrides: Partial<Dependencies> = {}) {
  const { api, visibility }: Dependencies = { api: apiClient, visibility: pageVisibility, ...overrides };
  let flushing = false;
  let timer: ReturnType<typeof setTimeout> | undefined;
  let started = false;

  async function flushActivity(): Promise<void> {
    if (flushing) return;
    flushing = true;
    try {
      let queue = queueFrom(await storage.getItem(ACTIVITY_QUEUE_KEY));
      while (queue.length > 0) {
        const batch = queue.slice(0, EVENTS_PER_REQUEST);
        try {
          await api.post('/activity', { events: batch });
        } catch {
          // The batch stays queued for the next trigger.
          return;
        }
        // Read again: events queued while the batch was on its way stay behind it.
        queue = queueFrom(await updateItem(ACTIVITY_QUEUE_KEY, (text) => queueText(queueFrom(text).slice(batch.length))));
      }
    } catch {
      // Storage failed; the queue is as it was and the next trigger tries again.
    } finally {
      flushing = false;
    }
  }

  async function trackActivity(event: ActivityEvent): Promise<void> {
    const queued = queuedEvent(event, new Date().toISOString());
    if (!queued) return;
    try {
      await updateItem(ACTIVITY_QUEUE_KEY, (text) => queueText([...queueFrom(text), queued]));
    } catch {
      // Dropped: activity is quiet background work.
    }
    clearTimeout(timer);
    timer = setTimeout(() => {
      timer = undefined;
      void flushActivity();
    }, FLUSH_DELAY_MS);
  }

  /** The study-activity summary, after sending what is queued. Fails with the client's error. */
  async function getProgress(): Promise<unknown> {
    await flushActivity();
    const { data } = await api.get('/activity/progress');
    return data;
  }

  async function getRemoteResumePoints(): Promise<RemoteResumePoint[]> {
    try {
      const { data } = await api.get('/activity/resume');
      return isRecord(data) && Array.isArray(data.items) ? (data.items as RemoteResumePoint[]) : [];
    } catch {
      return [];
    }
  }

  /** Sends the queue now and on every return to the page; once per page run. */
  function startActivitySync(): void {
    if (started) return;
    started = true;
    void flushActivity();
    visibility.subscribe((active) => {
      if (active) void flushActivity();
    });
  }

  return { trackActivity, flushActivity, getProgress, getRemoteResumePoints, startActivitySync };
}

export const activityTracker = createActivityTracker();
export const { trackActivity, flushActivity, getProgress, getRemoteResumePoints, startActivitySync } = activityTracker;
