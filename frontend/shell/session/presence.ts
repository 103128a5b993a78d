import { type ApiResponse, apiClient, type RequestOptions } from './apiClient';
import { authService, hasToken } from './authService';
import { type Id, pathId } from '../ids';
import { isRecord } from '../json';
import { pageVisibility, type VisibilitySource } from '../pageVisibility';

export const BEAT_EVERY_MS = 6000;

/** Screens that must not be interrupted while open. */
export type BusyToken = 'quiz' | 'video' | 'game' | 'guess' | 'duel';
export type PresenceStatus = 'available' | 'busy';

/** A duel invite as the backend sends it; the hub passes it on unchanged. */
export interface DuelInvite {
  duelId: Id;
  /** ISO time on the backend's clock. */
  expiresAt: string;
  from: string;
  subject: string;
  [field: string]: unknown;
}

export type InviteListener = (invite: DuelInvite, serverNow: unknown) => void;
export type OnlineListener = (online: number) => void;

interface Dependencies {
  post: (path: string, body: unknown) => Promise<ApiResponse>;
  hasAccessToken: () => Promise<boolean>;
  visibility: VisibilitySource;
}

export function createPresenceHub(overrides: Partial<Dependencies> = {}) {
  const deps: Dependencies = {
    post: (path, body) => apiClient.post(path, body),
    hasAccessToken: async () => hasToken(await authService.getSession()),
    visibility: pageVisibility,
    ...overrides,
  };
  // Holders per token: two screens may hold one token (the CBT quiz and the AI quiz player both
  // hold "quiz"), and one letting go must not free the other.
  const busy = new Map<BusyToken, number>();
  const inviteListeners = new Set<InviteListener>();
  const onlineListeners = new Set<OnlineListener>();
  let running = false;
  let timer: ReturnType<typeof setTimeout> | null = null;
  let online = 0;

  const isRunning = () => running;
  const hasPendingStep = () => timer !== null;
  const status = (): PresenceStatus => (busy.size > 0 ? 'busy' : 'available');

  async function beat(): Promise<void> {
    try {
      if (!(await deps.hasAccessToken())) return;
      const { data } = await deps.post('/duels/presence', { status: status() });
      const reply = isRecord(data) ? data : {};
      online = typeof reply.online === 'number' && Number.isFinite(reply.online) ? reply.online : 0;
      for (const listener of [...onlineListeners]) listener(online);
      // An invite that arrives after the student became busy is dropped.
      if (isRecord(reply.invite) && status() === 'available') {
        for (const listener of [...inviteListeners]) listener(reply.invite as DuelInvite, reply.serverNow);
      }
    } catch {
      // Presence is quiet: the count stays and no listener hears of the failure.
    }
  }

  async function step(): Promise<void> {
    timer = null;
    if (!running) return;
    if (deps.visibility.isActive()) await beat();
    // Read afresh after the beat: presence may have stopped, or a step started meanwhile (the page
    // came back) may already have set the next one.
    if (isRunning() && !hasPendingStep()) {
      timer = setTimeout(() => {
        void step();
      }, BEAT_EVERY_MS);
    }
  }

  deps.visibility.subscribe((active) => {
    if (!active || !running) return;
    if (timer !== null) clearTimeout(timer);
    timer = null;
    void step();
  });

  function startPresence(): void {
    if (running) return;
    running = true;
    void step();
  }

  function stopPresence(): void {
    running = false;
    if (timer !== null) clearTimeout(timer);
    timer = null;
  }

  /**
   * Marks a screen busy or free: each `true` takes a hold of the token and each `false` lets one go,
   * so a screen pairs them. A change of status while running is reported at once.
   */
  function setBusy(token: BusyToken, on: boolean): void {
    const before = status();
    const holders = (busy.get(token) ?? 0) + (on ? 1 : -1);
    if (holders > 0) busy.set(token, holders);
    else busy.delete(token);
    if (running && status() !== before) void beat();
  }

  function subscribe<T>(listeners: Set<T>, listener: T): () => void {
    listeners.add(listener);
    return () => {
      listeners.delete(listener);
    };
  }

  return {
    startPresence,
    stopPresence,
    setBusy,
    isBusy: (): boolean => busy.size > 0,
    onInvite: (listener: InviteListener) => subscribe(inviteListeners, listener),
    onOnline: (listener: OnlineListener) => subscribe(onlineListeners, listener),
    onlineNow: (): number => online,
  };
}

export const presenceHub = createPresenceHub();
export const { startPresence, stopPresence, setBusy, isBusy, onInvite, onOnline, onlineNow } = presenceHub;

const duelPath = (duelId: Id, action = '') => `/duels/${pathId(duelId)}${action}`;

/** The duel requests of the invite overlay and the duel screen; errors reach the caller. */
export const duelApi = {
  start: (subjectId: Id): Promise<ApiResponse> => apiClient.post('/duels', { subjectId }),
  invite: (subjectId: Id): Promise<ApiResponse> => apiClient.post('/duels/invite', { subjectId }),
  join: (code: string): Promise<ApiResponse> => apiClient.post('/duels/join', { code }),
  get: (duelId: Id): Promise<ApiResponse> => apiClient.get(duelPath(duelId)),
  accept: (duelId: Id): Promise<ApiResponse> => apiClient.post(duelPath(duelId, '/accept'), {}),
  decline: (duelId: Id): Promise<ApiResponse> => apiClient.post(duelPath(duelId, '/decline'), {}),
  answer: (duelId: Id, round: number, answer: unknown): Promise<ApiResponse> =>
    apiClient.post(duelPath(duelId, '/answer'), { round, answer }),
  /** `keepalive` for a leave sent as the page goes away. */
  leave: (duelId: Id, options?: Pick<RequestOptions, 'keepalive'>): Promise<ApiResponse> =>
    apiClient.post(duelPath(duelId, '/leave'), {}, options),
};
