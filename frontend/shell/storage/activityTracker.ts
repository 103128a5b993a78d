import { ApiError, apiClient } from '../session/apiClient';
import { type SignedIn, signedIn } from '../session/authService';
import { type Id, idText } from '../ids';
import { isRecord, numberOrZero, parseJson } from '../json';
import { pageVisibility, type VisibilitySource } from '../pageVisibility';
import type { RemoteResumePoint } from './resumeRules';
import { updateItem, storage } from './storage';
import { withoutSent } from './withoutSent';

export type { RemoteResumePoint } from './resumeRules';

export const ACTIVITY_QUEUE_KEY = 'activity.queue';
export const MAX_QUEUED_EVENTS = 300;
export const EVENTS_PER_REQUEST = 50;
export const FLUSH_DELAY_MS = 3000;
const MIN_SECONDS = 5;
// What the backend takes; an event outside these rules is refused, so it is never sent.
const KINDS: ReadonlySet<unknown> = new Set(['pdf', 'video', 'flashcards', 'game']);
const MAX_SECONDS = 86400;
const TEXT_FIELDS = ['title', 'url', 'at'] as const;
const NUMBER_FIELDS = ['seconds', 'count', 'position', 'total', 'progress'] as const;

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
  /** Whose study it was; it is sent only with that account's session. Never sent itself. */
  account?: string;
}

const absent = (value: unknown) => value === undefined || value === null;

/** Whether the backend can take the event as stored: a known kind, an item id, fields of their types, 0 to 86400 seconds. */
export function sendable(event: Readonly<Record<string, unknown>>): boolean {
  const { kind, itemId, seconds } = event;
  if (!KINDS.has(kind) || (typeof itemId !== 'string' && typeof itemId !== 'number')) return false;
  if (!TEXT_FIELDS.every((field) => absent(event[field]) || typeof event[field] === 'string')) return false;
  if (!NUMBER_FIELDS.every((field) => absent(event[field]) || Number.isFinite(event[field]))) return false;
  return typeof seconds !== 'number' || (seconds >= 0 && seconds <= MAX_SECONDS);
}

/** The event as it is queued, or null when it is not worth keeping or the backend would refuse it. */
export function queuedEvent(event: ActivityEvent, at: string): QueuedActivityEvent | null {
  const { itemId } = event;
  if (!event.kind || itemId === null || itemId === undefined) return null;
  const seconds = Math.round(numberOrZero(event.seconds));
  if (seconds < MIN_SECONDS && !(numberOrZero(event.count) > 0)) return null;
  const queued = { ...event, itemId: idText(itemId), seconds, at };
  return sendable(queued) ? queued : null;
}

/** The stored queue; anything that is not a list reads as empty. */
export function queueFrom(text: string | null): QueuedActivityEvent[] {
  const stored = parseJson(text);
  return Array.isArray(stored) ? stored.filter(isRecord).map((event) => event as QueuedActivityEvent) : [];
}

/** The queue as text, keeping only the newest 300 events. */
const queueText = (queue: readonly QueuedActivityEvent[]) => JSON.stringify(queue.slice(-MAX_QUEUED_EVENTS));

/** The events of a sent batch that a 400 reply names in its `rejected` list ({index, reason}). */
export function refusedEvents(reply: unknown, sent: readonly QueuedActivityEvent[]): QueuedActivityEvent[] {
  const rejected = isRecord(reply) && Array.isArray(reply.rejected) ? reply.rejected : [];
  const named = new Set<QueuedActivityEvent>();
  for (const entry of rejected) {
    const event = isRecord(entry) && typeof entry.index === 'number' ? sent[entry.index] : undefined;
    if (event) named.add(event);
  }
  return [...named];
}

/** The event as the backend takes it: without the account it is kept for. */
function sentForm(event: QueuedActivityEvent): ActivityEvent {
  const sent: ActivityEvent = { ...event };
  delete sent.account;
  return sent;
}

interface Dependencies {
  api: Pick<typeof apiClient, 'get' | 'post'>;
  visibility: VisibilitySource;
  session: () => Promise<SignedIn | null>;
}

export function createActivityTracker(overrides: Partial<Dependencies> = {}) {
  const { api, visibility, session }: Dependencies = { api: apiClient, visibility: pageVisibility, session: signedIn, ...overrides };
  const who = () => session().catch(() => null);
  let flushing = false;
  let timer: ReturnType<typeof setTimeout> | undefined;
  let started = false;

  async function flushActivity(): Promise<void> {
    if (flushing) return;
    flushing = true;
    try {
      // One read gives the account and its token: another student's events wait for them, and a
      // sign-in landing during the flush cannot send these under the new account.
      const signed = await who();
      if (!signed) return;
      const own = (queue: readonly QueuedActivityEvent[]) => queue.filter((event) => event.account === signed.account);
      let queue = own(queueFrom(await storage.getItem(ACTIVITY_QUEUE_KEY)));
      while (queue.length > 0) {
        const batch = queue.slice(0, EVENTS_PER_REQUEST);
        // Events the backend cannot take leave with the batch unsent.
        const events = batch.filter(sendable);
        let done = batch;
        if (events.length > 0) {
          try {
            await api.post('/activity', { events: events.map(sentForm) }, { token: signed.token });
          } catch (error) {
            // Anything but a refusal leaves the batch queued for the next trigger.
            if (!(error instanceof ApiError) || error.status !== 400) return;
            // A refused event is never sent again: drop those the reply names, or the whole batch
            // when it names none. Each refusal removes at least one event, so the loop ends.
            const refused = refusedEvents(error.data, events);
            if (refused.length > 0) done = [...batch.filter((event) => !sendable(event)), ...refused];
          }
        }
        // Read again: events queued while the batch was on its way stay behind it.
        queue = own(queueFrom(await updateItem(ACTIVITY_QUEUE_KEY, (text) => queueText(withoutSent(queueFrom(text), done)))));
      }
    } catch {
      // Storage failed; the queue is as it was and the next trigger tries again.
    } finally {
      flushing = false;
    }
  }

  /** Queues a studied item for the signed-in account; with nobody signed in there is no one to send it to. */
  async function trackActivity(event: ActivityEvent): Promise<void> {
    const queued = queuedEvent(event, new Date().toISOString());
    if (!queued) return;
    const signed = await who();
    if (!signed) return;
    try {
      await updateItem(ACTIVITY_QUEUE_KEY, (text) => queueText([...queueFrom(text), { ...queued, account: signed.account }]));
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

  /** Sends the signed-in account's queue now, and on every return to the page (listening once per page run). */
  function startActivitySync(): void {
    void flushActivity();
    if (started) return;
    started = true;
    visibility.subscribe((active) => {
      if (active) void flushActivity();
    });
  }

  return { trackActivity, flushActivity, getProgress, getRemoteResumePoints, startActivitySync };
}

export const activityTracker = createActivityTracker();
export const { trackActivity, flushActivity, getProgress, getRemoteResumePoints, startActivitySync } = activityTracker;
